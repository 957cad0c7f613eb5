-- tandrel-script: GetTrackInput
-- Prints the input a track records from, as its I/O selector shows it.
-- Arguments: track name. Output: the input name.

on run argv
	if (count of argv) is not 1 then error "Expected 1 argument: track" number 10
	set trackName to item 1 of argv
	tell application "System Events"
		if not (exists process "Pro Tools") then error "Pro Tools is not running" number 1
		tell process "Pro Tools"
			set strip to my trackStrip(it, trackName)
			set inputName to title of button 1 of group "Audio IO" of strip
		end tell
	end tell
	return inputName
end run

on trackStrip(proTools, trackName)
	tell application "System Events"
		repeat with w in (windows of proTools)
			if name of w starts with "Mix: " then
				repeat with g in (groups of w)
					if my isTrackGroup(name of g, trackName, "") then return g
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
