-- tandrel-script: GetTempo
-- Prints the session tempo at the play position, in beats per minute.
-- Arguments: none. Output: the tempo as a decimal number with a point (120.0).

on run argv
	tell application "System Events"
		if not (exists process "Pro Tools") then error "Pro Tools is not running" number 1
		tell process "Pro Tools"
			set editWindow to my editWindowOf(it)
			set tempoText to value of text field "Tempo value" of group "Counter Display Cluster" of editWindow
		end tell
	end tell
	return my decimalWithPoint(tempoText)
end run

on editWindowOf(proTools)
	tell application "System Events"
		repeat with w in (windows of proTools)
			if name of w starts with "Edit: " then return w
		end repeat
	end tell
	error "The Edit window is not open" number 2
end editWindowOf

-- Pro Tools shows the tempo with the locale's decimal separator; the caller reads a point.
on decimalWithPoint(valueText)
	set digits to ""
	repeat with c in (characters of (valueText as text))
		set c to c as text
		if c is in "0123456789" then
			set digits to digits & c
		else if c is "," or c is "." then
			set digits to digits & "."
		end if
	end repeat
	if digits is "" then error "Pro Tools shows no tempo" number 3
	if digits does not contain "." then set digits to digits & ".0"
	return digits
end decimalWithPoint
