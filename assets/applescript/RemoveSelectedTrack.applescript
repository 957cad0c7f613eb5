-- tandrel-script: RemoveSelectedTrack
-- Selects a track and deletes it, clips and all.
-- Arguments: track name. Output: none.

on run argv
	if (count of argv) is not 1 then error "Expected 1 argument: track" number 10
	set trackName to item 1 of argv
	my bringToFront()
	tell application "System Events"
		tell process "Pro Tools"
			set strip to my trackStrip(it, trackName, "")
			click button "Track name" of strip
		end tell
	end tell
	my clickMenu({"Track", "Delete..."})
	-- Pro Tools asks first when the track holds clips or playlists, and its question may come
	-- late. Poll, within a bound, until the track is gone, answering the question when it shows;
	-- success is only reported once the track's strip has gone.
	set answered to false
	repeat 50 times
		if not my hasTrackStrip(trackName) then return
		if not answered then set answered to my confirmDelete()
		delay 0.1
	end repeat
	if my hasTrackStrip(trackName) then error "Track still present after delete: " & trackName number 5
end run

-- The track's strip in the Mix window: see isTrackGroup.
on trackStrip(proTools, trackName, typeWord)
	tell application "System Events"
		repeat with w in (windows of proTools)
			if name of w starts with "Mix: " then
				repeat with g in (groups of w)
					if my isTrackGroup(name of g, trackName, typeWord) then return g
				end repeat
			end if
		end repeat
	end tell
	error "Track not found: " & trackName number 4
end trackStrip

-- Whether a strip or header group belongs to the named track. Pro Tools names the group
-- "<track> - <type>...", and the type part never holds " - " while a track name may
-- ("Vocal - Lead"), so the track's name is all before the last " - ". It must equal the
-- name whole and with case considered: "Vocal" is neither "Vocal - Lead" nor "vocal".
on isTrackGroup(groupName, trackName, typeWord)
	if groupName is missing value then return false
	considering case
		if groupName does not start with (trackName & " - ") then return false
	end considering
	set nameLength to (length of trackName) + 3
	if (length of groupName) is nameLength then
		set typePart to ""
	else
		set typePart to text (nameLength + 1) thru -1 of groupName
	end if
	-- The " - " after the name must be the last one, also where one would overlap it.
	if ("- " & typePart) contains " - " then return false
	return typeWord is "" or typePart contains typeWord
end isTrackGroup

on hasTrackStrip(trackName)
	tell application "System Events"
		try
			my trackStrip(process "Pro Tools", trackName, "")
			return true
		on error errorText number errorNumber
			if errorNumber is 4 then return false
			error errorText number errorNumber
		end try
	end tell
end hasTrackStrip

-- Clicks Delete in Pro Tools' question, if it shows; true when it did.
on confirmDelete()
	tell application "System Events"
		tell process "Pro Tools"
			repeat with w in windows
				if exists button "Delete" of w then
					click button "Delete" of w
					return true
				end if
			end repeat
		end tell
	end tell
	return false
end confirmDelete

on bringToFront()
	tell application "Pro Tools" to activate
	tell application "System Events"
		if not (exists process "Pro Tools") then error "Pro Tools is not running" number 1
	end tell
end bringToFront

-- Clicks a menu item by its path, such as {"Edit", "Duplicate"}.
on clickMenu(menuPath)
	tell application "System Events"
		tell process "Pro Tools"
			set current to menu 1 of menu bar item (item 1 of menuPath) of menu bar 1
			repeat with i from 2 to (count of menuPath) - 1
				set current to menu 1 of menu item (item i of menuPath) of current
			end repeat
			click menu item (item -1 of menuPath) of current
		end tell
	end tell
end clickMenu
