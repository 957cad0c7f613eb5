-- tandrel-script: SetLevelForBus
-- Sets the level of a track's send to a bus.
-- Arguments: track name, track type word, send position (1 to 10), bus number, level in dB with
-- a decimal point (-6.0). Output: none.

on run argv
	if (count of argv) is not 5 then error "Expected 5 arguments: track, track type, position, bus, level" number 10
	set trackName to item 1 of argv
	set typeWord to item 2 of argv
	set slot to my slotLetter(item 3 of argv)
	set busNumber to my parseWhole(item 4 of argv)
	set levelValue to my parseDecimal(item 5 of argv)
	if levelValue > 12 or levelValue < -144 then error "Level out of range: " & (item 5 of argv) number 12
	my bringToFront()
	tell application "System Events"
		tell process "Pro Tools"
			set strip to my trackStrip(it, trackName, typeWord)
			set sendButton to button ("Send selector " & slot) of strip
			if (title of sendButton) does not contain ("Bus " & busNumber) then
				error "Send " & slot & " of " & trackName & " does not go to bus " & busNumber number 4
			end if
			set levelField to text field ("Send level " & slot) of strip
			click levelField using command down
			keystroke (item 5 of argv)
			key code 36
		end tell
	end tell
end run

-- Insert letters A to J; sends are numbered 1 to 10 and shown as letters too.
on slotLetter(position)
	set letters to {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}
	set position to position as text
	if position is in letters then return position
	set n to my parseWhole(position)
	if n < 1 or n > 10 then error "Position out of range: " & position number 12
	return item n of letters
end slotLetter

-- Reads "-6.0" (or "-6,0") whatever the locale's decimal separator is.
on parseDecimal(valueText)
	set valueText to valueText as text
	set sign to 1
	if valueText starts with "-" then
		set sign to -1
		set valueText to text 2 thru -1 of valueText
	end if
	if valueText is "" then error "Not a number" number 13
	set wholePart to 0
	set fractionPart to 0
	set scale to 1
	set seenPoint to false
	repeat with c in (characters of valueText)
		set c to c as text
		if c is "." or c is "," then
			if seenPoint then error "Not a number: " & valueText number 13
			set seenPoint to true
		else if c is in "0123456789" then
			if seenPoint then
				set scale to scale * 10
				set fractionPart to fractionPart * 10 + (c as integer)
			else
				set wholePart to wholePart * 10 + (c as integer)
			end if
		else
			error "Not a number: " & valueText number 13
		end if
	end repeat
	return sign * (wholePart + fractionPart / scale)
end parseDecimal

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
