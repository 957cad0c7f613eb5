-- tandrel-script: GetEngine
-- Prints the name of the playback engine (audio device) Pro Tools plays through.
-- Arguments: none. Output: the engine name.

on run argv
	tell application "System Events"
		if not (exists process "Pro Tools") then error "Pro Tools is not running" number 1
		tell process "Pro Tools"
			click menu item "Playback Engine..." of menu 1 of menu bar item "Setup" of menu bar 1
			repeat 50 times
				if exists window "Playback Engine" then exit repeat
				delay 0.1
			end repeat
			if not (exists window "Playback Engine") then error "The Playback Engine window did not open" number 2
			set engineName to value of pop up button 1 of window "Playback Engine"
			click button "Cancel" of window "Playback Engine"
		end tell
	end tell
	return engineName
end run
