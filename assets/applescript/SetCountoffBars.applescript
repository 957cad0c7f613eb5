-- tandrel-script: SetCountoffBars
-- Sets how many bars Pro Tools counts off before recording.
-- Arguments: number of bars. Output: none.

on run argv
	if (count of argv) is not 1 then error "Expected 1 argument: bars" number 10
	set bars to my parseWhole(item 1 of argv)
	if bars < 0 or bars > 99 then error "Count-off out of range: " & bars number 12
	my bringToFront()
	my clickMenu({"Setup", "Click/Countoff..."})
	set dialog to my waitForWindow("Click/Countoff Options")
	tell application "System Events"
		tell process "Pro Tools"
			set value of text field 1 of dialog to (bars as text)
			click button "OK" of dialog
		end tell
	end tell
end run

-- A whole number given as text; anything else is refused.
on parseWhole(valueText)
	set valueText to valueText as text
	set sign to 1
	if valueText starts with "-" then
		set sign to -1
		set valueText to text 2 thru -1 of valueText
	end if
	if valueText is "" then error "Not a whole number" number 13
	set n to 0
	repeat with c in (characters of valueText)
		set c to c as text
		if c is not in "0123456789" then error "Not a whole number: " & valueText number 13
		set n to n * 10 + (c as integer)
	end repeat
	return sign * n
end parseWhole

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

on waitForWindow(windowName)
	tell application "System Events"
		tell process "Pro Tools"
			repeat 50 times
				if exists window windowName then return window windowName
				delay 0.1
			end repeat
		end tell
	end tell
	error "The " & windowName & " window did not open" number 2
end waitForWindow
