-- tandrel-script: RemoveBus
-- Removes a track's send to a bus.
-- Arguments: track name, track type word, send position (1 to 10), bus number. Output: none.

on run argv
	if (count of argv) is not 4 then error "Expected 4 arguments: track, track type, position, bus" number 10
	set trackName to item 1 of argv
	set typeWord to item 2 of argv
	set slot to my slotLetter(item 3 of argv)
	set busNumber to my parseWhole(item 4 of argv)
	my bringToFront()
	tell application "System Events"
		tell process "Pro Tools"
			set strip to my trackStrip(it, trackName, typeWord)
			set sendButton to button ("Send selector " & slot) of strip
			if (title of sendButton) does not contain ("Bus " & busNumber) then
				error "Send " & slot & " of " & trackName & " does not go to bus " & busNumber number 4
			end if
			click sendButton
			click menu item "no send" of menu 1 of sendButton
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
