-- tandrel-script: ChangeTimelineZoom
-- Zooms the Edit window in or out.
-- Arguments: dimension ("vertical" or "horizontal"), direction ("in" or "out"), number of steps.
-- Output: none.

on run argv
	if (count of argv) is not 3 then error "Expected 3 arguments: dimension, direction, steps" number 10
	set dimension to item 1 of argv
	set direction to item 2 of argv
	set steps to my parseWhole(item 3 of argv)
	if dimension is not in {"vertical", "horizontal"} then error "Unknown zoom dimension: " & dimension number 11
	if direction is not in {"in", "out"} then error "Unknown zoom direction: " & direction number 11
	if steps < 1 or steps > 50 then error "Zoom steps out of range: " & steps number 12
	-- ] zooms in and [ zooms out; with Option the tracks' height changes instead of the time scale.
	if direction is "in" then
		set zoomKey to "]"
	else
		set zoomKey to "["
	end if
	my bringToFront()
	tell application "System Events"
		tell process "Pro Tools"
			repeat steps times
				if dimension is "horizontal" then
					keystroke zoomKey using command down
				else
					keystroke zoomKey using {command down, option down}
				end if
				delay 0.05
			end repeat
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
