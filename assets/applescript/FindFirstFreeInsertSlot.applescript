-- tandrel-script: FindFirstFreeInsertSlot
-- Prints the first insert of a track that holds no plug-in.
-- Arguments: track name, track type name (audio, midi, aux, instrument, ...), and optionally
-- the insert group to search ("A-E" or "F-J"). Output: the insert letter, A to J.

on run argv
	set argCount to count of argv
	if argCount < 2 or argCount > 3 then error "Expected 2 or 3 arguments: track, track type, insert group" number 10
	set trackName to item 1 of argv
	set slots to {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}
	if argCount is 3 then
		set insertGroup to item 3 of argv
		if insertGroup is "A-E" then
			set slots to {"A", "B", "C", "D", "E"}
		else if insertGroup is "F-J" then
			set slots to {"F", "G", "H", "I", "J"}
		else
			error "Unknown insert group: " & insertGroup number 11
		end if
	end if
	tell application "System Events"
		if not (exists process "Pro Tools") then error "Pro Tools is not running" number 1
		tell process "Pro Tools"
			set strip to my trackStrip(it, trackName)
			repeat with slot in slots
				set slotButton to button ("Insert selector " & slot) of strip
				set slotTitle to title of slotButton
				if slotTitle is missing value or slotTitle is "" or slotTitle is "no insert" then return slot as text
			end repeat
		end tell
	end tell
	error "No free insert on track " & trackName number 5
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
