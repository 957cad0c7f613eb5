-- tandrel-script: NavigateToSessionStart
-- Moves the play position to the start of the session.
-- Arguments: none. Output: none.

on run argv
	my bringToFront()
	tell application "System Events"
		tell process "Pro Tools"
			key code 36 -- Return: back to the session start
		end tell
	end tell
end run

on bringToFront()
	tell application "Pro Tools" to activate
	tell application "System Events"
		if not (exists process "Pro Tools") then error "Pro Tools is not running" number 1
	end tell
end bringToFront
