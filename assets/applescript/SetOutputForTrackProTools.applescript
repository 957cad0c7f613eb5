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
