-- tandrel-script: SetInputForTrackProTools
-- Sets the input a track records from.
-- Arguments: track name, input name, then two texts reserved for a sub-path (passed empty).
-- Output: none.

on run argv
	set argCount to count of argv
	if argCount < 2 or argCount > 4 then error "Expected 2 to 4 arguments: track, input, sub-path" number 10
	set trackName to item 1 of argv
	set menuPath to {item 2 of argv}
	repeat with i from 3 to argCount
		if item i of argv is not "" then set end of menuPath to item i of argv
	end repeat
	my bringToFront()
	tell application "System Events"
		tell process "Pro Tools"
			set strip to my trackStrip(it, trackName, "")
			set inputButton to button 1 of group "Audio IO" of strip
			click inputButton
			my clickMenuPath(menu 1 of inputButton, menuPath)
		end tell
	end tell
end run

-- Walks a menu along a path of item names, clicking the last one.
on clickMenuPath(startMenu, itemNames)
	tell application "System Events"
		set current to startMenu
		repeat with i from 1 to (count of itemNames) - 1
			set current to menu 1 of menu item (item i of itemNames) of current
		end repeat
		click menu item (item -1 of itemNames) of current
	end tell
end clickMenuPath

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
