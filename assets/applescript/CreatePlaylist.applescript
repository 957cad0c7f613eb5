-- tandrel-script: CreatePlaylist
-- Gives a track a new, empty playlist with the given name.
-- Arguments: track name, playlist name. Output: none.

on run argv
	if (count of argv) is not 2 then error "Expected 2 arguments: track, playlist" number 10
	set trackName to item 1 of argv
	set playlistName to item 2 of argv
	if playlistName is "" then error "The playlist name is empty" number 11
	my bringToFront()
	tell application "System Events"
		tell process "Pro Tools"
			set header to my editTrackHeader(it, trackName)
			click pop up button "Playlist selector" of header
			click menu item "New..." of menu 1 of pop up button "Playlist selector" of header
		end tell
	end tell
	set dialog to my waitForWindow("Name")
	tell application "System Events"
		tell process "Pro Tools"
			set value of text field 1 of dialog to playlistName
			click button "OK" of dialog
		end tell
	end tell
end run

-- The track's header in the Edit window: see isTrackGroup.
on editTrackHeader(proTools, trackName)
	tell application "System Events"
		repeat with w in (windows of proTools)
			if name of w starts with "Edit: " then
				repeat with g in (groups of w)
					if my isTrackGroup(name of g, trackName, "") then return g
				end repeat
			end if
		end repeat
	end tell
	error "Track not found: " & trackName number 4
end editTrackHeader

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

on bringToFront()
	tell application "Pro Tools" to activate
	tell application "System Events"
		if not (exists process "Pro Tools") then error "Pro Tools is not running" number 1
	end tell
end bringToFront

on waitForWindow(windowName)
	tell application "System Events"
		tell process "Pro Tools"
			repeat 50 times
				if exists window windowName then return window windowName
				delay 0.1
			end repeat
		end tell
	end tell
	error "The " & windowName & " window did not open" number 2
end waitForWindow
