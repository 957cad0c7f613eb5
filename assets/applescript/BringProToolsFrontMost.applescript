-- tandrel-script: BringProToolsFrontMost
-- Brings Pro Tools to the front once a new session has opened.
-- Arguments: none. Output: none.

on run argv
	tell application "Pro Tools" to activate
	tell application "System Events"
		repeat 50 times
			if exists process "Pro Tools" then
				if frontmost of process "Pro Tools" then exit repeat
				set frontmost of process "Pro Tools" to true
			end if
			delay 0.1
		end repeat
		if not (exists process "Pro Tools") then error "Pro Tools is not running" number 1
	end tell
end run
