-- tandrel-script: OpenLastSavedSessionProTools
-- Opens the most recent session from File > Open Recent.
-- Arguments: none. Output: none.

on run argv
	tell application "Pro Tools" to activate
	tell application "System Events"
		if not (exists process "Pro Tools") then error "Pro Tools is not running" number 1
		tell process "Pro Tools"
			set recentMenu to menu 1 of menu item "Open Recent" of menu 1 of menu bar item "File" of menu bar 1
			if (count of menu items of recentMenu) is 0 then error "There is no recent session" number 6
			click menu item 1 of recentMenu
		end tell
	end tell
end run
