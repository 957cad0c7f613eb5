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
					if name of g starts with (trackName & " - ") then return g
				end repeat
			end if
		end repeat
	end tell
	error "Track not found: " & trackName number 4
end trackStrip
