-- tandrel-script: SelectClipByName
-- Selects the clip of the given name in the Clip List, and so on the timeline.
-- Arguments: clip name. Output: none.

on run argv
	if (count of argv) is not 1 then error "Expected 1 argument: clip" number 10
	set clipName to item 1 of argv
	if clipName is "" then error "The clip name is empty" number 11
	my bringToFront()
	tell application "System Events"
		tell process "Pro Tools"
			set clipTable to missing value
			repeat with w in windows
				if name of w starts with "Edit: " then
					if exists table "Clip List" of w then set clipTable to table "Clip List" of w
				end if
			end repeat
			if clipTable is missing value then error "The Clip List is not shown" number 2
			repeat with r in (rows of clipTable)
				if (value of static text 1 of UI element 1 of r) is clipName then
					set selected of r to true
					return
				end if
			end repeat
		end tell
	end tell
	error "Clip not found: " & clipName number 4
end run

on bringToFront()
	tell application "Pro Tools" to activate
	tell application "System Events"
		if not (exists process "Pro Tools") then error "Pro Tools is not running" number 1
	end tell
end bringToFront
