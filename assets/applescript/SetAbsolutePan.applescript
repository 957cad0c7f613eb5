-- tandrel-script: SetAbsolutePan
-- Sets a track's pan position.
-- Arguments: track name, track type word, pan (-100 full left to 100 full right), and for a
-- stereo track "left" or "right" for the side to set. Output: none.

on run argv
	set argCount to count of argv
	if argCount < 3 or argCount > 4 then error "Expected 3 or 4 arguments: track, track type, pan, side" number 10
	set trackName to item 1 of argv
	set typeWord to item 2 of argv
	set panValue to my parseWhole(item 3 of argv)
	if panValue < -100 or panValue > 100 then error "Pan out of range: " & panValue number 12
	set fieldName to "Pan"
	if argCount is 4 then
		set side to item 4 of argv
		if side is "left" then
			set fieldName to "Left pan"
		else if side is "right" then
			set fieldName to "Right pan"
		else
			error "Unknown pan side: " & side number 11
		end if
	end if
	-- Pro Tools writes positions as <100 for left, >100 for right and 0 for the centre.
	if panValue < 0 then
		set panText to "<" & (-panValue)
	else if panValue > 0 then
		set panText to ">" & panValue
	else
		set panText to "0"
	end if
	my bringToFront()
	tell application "System Events"
		tell process "Pro Tools"
			set strip to my trackStrip(it, trackName, typeWord)
			set panField to text field fieldName of strip
			click panField using command down
			keystroke panText
			key code 36
		end tell
	end tell
end run

-- A whole number given as text; anything else is refused.
on parseWhole(valueText)
	set valueText to valueText as text
	set sign to 1
	if valueText starts with "-" then
		set sign to -1
		set valueText to text 2 thru -1 of valueText
	end if
	if valueText is "" then error "Not a whole number" number 13
	set n to 0
	repeat with c in (characters of valueText)
		set c to c as text
		if c is not in "0123456789" then error "Not a whole number: " & valueText number 13
		set n to n * 10 + (c as integer)
	end repeat
	return sign * n
end parseWhole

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
