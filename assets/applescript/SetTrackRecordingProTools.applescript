-- tandrel-script: SetTrackRecordingProTools
-- Arms or disarms a track for recording.
-- Arguments: track name, track type word, "true" to arm or "false" to disarm. Output: none.

on run argv
	if (count of argv) is not 3 then error "Expected 3 arguments: track, track type, enable" number 10
	set trackName to item 1 of argv
	set typeWord to item 2 of argv
	set enableText to item 3 of argv
	if enableText is "true" then
		set wanted to true
	else if enableText is "false" then
		set wanted to false
	else
		error "Expected true or false, got: " & enableText number 11
	end if
	my bringToFront()
	tell application "System Events"
		tell process "Pro Tools"
			set strip to my trackStrip(it, trackName, typeWord)
			set recordButton to button "Track Record Enable" of strip
			set isArmed to (title of recordButton contains "on") or (value of recordButton is 1)
			if isArmed is not wanted then click recordButton
		end tell
	end tell
end run

-- The track's strip in the Mix window: its group is named "<track> - <type word>...".
on trackStrip(proTools, trackName, typeWord)
	tell application "System Events"
		repeat with w in (windows of proTools)
			if name of w starts with "Mix: " then
				repeat with g in (groups of w)
					set groupName to name of g
					if groupName starts with (trackName & " - ") and (typeWord is "" or groupName contains typeWord) then return g
				end repeat
			end if
		end repeat
	end tell
	error "Track not found: " & trackName number 4
end trackStrip

on bringToFront()
	tell application "Pro Tools" to activate
	tell application "System Events"
		if not (exists process "Pro Tools") then error "Pro Tools is not running" number 1
	end tell
end bringToFront
