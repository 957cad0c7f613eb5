-- tandrel-script: SetOutputForTrackProTools
-- Sets where a track's signal goes.
-- Arguments: track name, output name. Output: none.

on run argv
	if (count of argv) is not 2 then error "Expected 2 arguments: track, output" number 10
	set trackName to item 1 of argv
	set outputName to item 2 of argv
	my bringToFront()
	tell application "System Events"
		tell process "Pro Tools"
			set strip to my trackStrip(it, trackName, "")
			set outputButton to button 2 of group "Audio IO" of strip
			click outputButton
			click menu item outputName of menu 1 of outputButton
		end tell
	end tell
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

on bringToFront()
	tell application "Pro Tools" to activate
	tell application "System Events"
		if not (exists process "Pro Tools") then error "Pro Tools is not running" number 1
	end tell
end bringToFront
