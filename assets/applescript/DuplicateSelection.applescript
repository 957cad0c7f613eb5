-- tandrel-script: DuplicateSelection
-- Places a copy of the Edit selection right after it.
-- Arguments: none. Output: none.

on run argv
	my bringToFront()
	my clickMenu({"Edit", "Duplicate"})
end run

on bringToFront()
	tell application "Pro Tools" to activate
	tell application "System Events"
		if not (exists process "Pro Tools") then error "Pro Tools is not running" number 1
	end tell
end bringToFront

-- Clicks a menu item by its path, such as {"Edit", "Duplicate"}.
on clickMenu(menuPath)
	tell application "System Events"
		tell process "Pro Tools"
			set current to menu 1 of menu bar item (item 1 of menuPath) of menu bar 1
			repeat with i from 2 to (count of menuPath) - 1
				set current to menu 1 of menu item (item i of menuPath) of current
			end repeat
			click menu item (item -1 of menuPath) of current
		end tell
	end tell
end clickMenu
