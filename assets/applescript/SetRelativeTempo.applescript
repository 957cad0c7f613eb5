-- tandrel-script: SetRelativeTempo
-- Changes the session tempo by the given amount (negative slows it down).
-- Arguments: tempo in beats per minute, with a decimal point (120.0). Output: none.

on run argv
	if (count of argv) is not 1 then error "Expected 1 argument: tempo" number 10
	set tempoValue to my parseDecimal(item 1 of argv)
	tell application "Pro Tools" to activate
	tell application "System Events"
		if not (exists process "Pro Tools") then error "Pro Tools is not running" number 1
		tell process "Pro Tools"
			set editWindow to my editWindowOf(it)
			set newTempo to (my parseDecimal(my currentTempo(editWindow))) + tempoValue
			if newTempo < 1 or newTempo > 999 then error "Tempo out of range: " & newTempo number 12
			set tempoField to text field "Tempo value" of group "Counter Display Cluster" of editWindow
			click tempoField
			keystroke (my decimalText(newTempo))
			key code 36
		end tell
	end tell
end run

on editWindowOf(proTools)
	tell application "System Events"
		repeat with w in (windows of proTools)
			if name of w starts with "Edit: " then return w
		end repeat
	end tell
	error "The Edit window is not open" number 2
end editWindowOf

on currentTempo(editWindow)
	tell application "System Events" to return value of text field "Tempo value" of group "Counter Display Cluster" of editWindow
end currentTempo

-- Reads "97.5" (or "97,5") whatever the locale's decimal separator is.
on parseDecimal(valueText)
	set valueText to valueText as text
	set sign to 1
	if valueText starts with "-" then
		set sign to -1
		set valueText to text 2 thru -1 of valueText
	end if
	set wholePart to 0
	set fractionPart to 0
	set scale to 1
	set seenPoint to false
	if valueText is "" then error "Not a number" number 13
	repeat with c in (characters of valueText)
		set c to c as text
		if c is "." or c is "," then
			if seenPoint then error "Not a number: " & valueText number 13
			set seenPoint to true
		else if c is in "0123456789" then
			if seenPoint then
				set scale to scale * 10
				set fractionPart to fractionPart * 10 + (c as integer)
			else
				set wholePart to wholePart * 10 + (c as integer)
			end if
		else
			error "Not a number: " & valueText number 13
		end if
	end repeat
	return sign * (wholePart + fractionPart / scale)
end parseDecimal

-- Pro Tools' tempo field takes three decimals.
on decimalText(value)
	set thousandths to (round (value * 1000) rounding as taught in school) as integer
	set wholePart to thousandths div 1000
	set fractionPart to thousandths mod 1000
	set fractionText to text -3 thru -1 of ("000" & fractionPart)
	return (wholePart as text) & "." & fractionText
end decimalText
