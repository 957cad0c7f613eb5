-- tandrel-script: QuantizeSelectedClip
-- Quantizes the notes of the selected MIDI clip.
-- Arguments (fourteen): grid (such as quarter), grid option (such as triplet), note on, note off,
-- preserve note duration ("true" or "false" each), swing and strength in percent, then tuplet,
-- offset, randomize, include within, exclude within, and two further settings, each "null" when
-- not used. Output: none.

on run argv
	if (count of argv) is not 14 then error "Expected 14 arguments" number 10
	set gridName to item 1 of argv
	set gridOption to item 2 of argv
	set noteOn to my flag(item 3 of argv)
	set noteOff to my flag(item 4 of argv)
	set preserveDuration to my flag(item 5 of argv)
	set swingPercent to my parseWhole(item 6 of argv)
	set strengthPercent to my parseWhole(item 7 of argv)
	if swingPercent < 0 or swingPercent > 300 then error "Swing out of range: " & swingPercent number 12
	if strengthPercent < 0 or strengthPercent > 100 then error "Strength out of range: " & strengthPercent number 12
	set gridLabels to {{"whole", "1 note"}, {"half", "1/2 note"}, {"quarter", "1/4 note"}, {"eighth", "1/8 note"}, ¬
		{"sixteenth", "1/16 note"}, {"thirtySecond", "1/32 note"}, {"sixtyFourth", "1/64 note"}}
	set gridLabel to missing value
	repeat with pair in gridLabels
		if item 1 of pair is gridName then set gridLabel to item 2 of pair
	end repeat
	if gridLabel is missing value then error "Unknown quantize grid: " & gridName number 11
	if gridOption is not in {"normal", "dotted", "triplet"} then error "Unknown grid option: " & gridOption number 11
	my bringToFront()
	my clickMenu({"Event", "Event Operations", "Quantize..."})
	set dialog to my waitForWindow("Event Operations")
	tell application "System Events"
		tell process "Pro Tools"
			click pop up button 2 of dialog
			click menu item gridLabel of menu 1 of pop up button 2 of dialog
			my setCheckbox(checkbox "Tuplet" of dialog, gridOption is "triplet")
			my setCheckbox(checkbox "Dotted" of dialog, gridOption is "dotted")
			my setCheckbox(checkbox "Attacks" of dialog, noteOn)
			my setCheckbox(checkbox "Releases" of dialog, noteOff)
			my setCheckbox(checkbox "Preserve note duration" of dialog, preserveDuration)
			my setCheckbox(checkbox "Swing" of dialog, swingPercent > 0)
			if swingPercent > 0 then set value of text field "Swing" of dialog to (swingPercent as text)
			my setCheckbox(checkbox "Strength" of dialog, strengthPercent < 100)
			if strengthPercent < 100 then set value of text field "Strength" of dialog to (strengthPercent as text)
			click button "Apply" of dialog
			click button 1 of dialog -- close
		end tell
	end tell
end run

on flag(valueText)
	if valueText is "true" then return true
	if valueText is "false" then return false
	error "Expected true or false, got: " & valueText number 11
end flag

on setCheckbox(box, wanted)
	tell application "System Events"
		if ((value of box) is 1) is not wanted then click box
	end tell
end setCheckbox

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
