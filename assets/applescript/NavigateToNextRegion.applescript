-- tandrel-script: NavigateToNextRegion
-- Moves the play position to the next clip boundary on the selected tracks.
-- Arguments: none. Output: none.

on run argv
	my bringToFront()
	tell application "System Events"
		tell process "Pro Tools"
			key code 48 using control down -- Control-Tab: next clip
		end tell
	end tell
end run

on bringToFront()
	tell application "Pro Tools" to activate
	tell application "System Events"
		if not (exists process "Pro Tools") then error "Pro Tools is not running" number 1
	end tell
end bringToFront
