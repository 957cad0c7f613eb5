-- tandrel-script: UpdateClickPluginClick
-- Sets the sound of the click plug-in on the click track.
-- Arguments: click track name, preset name. Output: none.

on run argv
	if (count of argv) is not 2 then error "Expected 2 arguments: track, preset" number 10
	set trackName to item 1 of argv
	set presetName to item 2 of argv
	my bringToFront()
	tell application "System Events"
		tell process "Pro Tools"
			set strip to my trackStrip(it, trackName, "")
			-- The click plug-in sits on the first insert; its button opens the plug-in window.
			set slotButton to button "Insert A" of strip
			click slotButton
			set pluginWindow to missing value
			repeat 50 times
				repeat with w in windows
					if (name of w) contains "Click" then set pluginWindow to w
				end repeat
				if pluginWindow is not missing value then exit repeat
				delay 0.1
			end repeat
			if pluginWindow is missing value then error "The click plug-in window did not open" number 2
			set librarian to pop up button "Librarian Menu" of pluginWindow
			click librarian
			click menu item presetName of menu 1 of librarian
			click button 1 of pluginWindow -- close
		end tell
	end tell
end run

-- The track's strip in the Mix window: its group is named "<track> - <type word>...".
on trackStrip(proTools, trackName, typeWord)
	tell application "System Events"
		repeat with w in (windows of proTools)
			if name of w starts with "Mix: " then
				repeat with g in (groups of w)
					set groupName to name of g
					if groupName starts with (trackName & " - ") and (typeWord is "" or groupName contains typeWord) then return g
				end repeat
			end if
		end repeat
	end tell
	error "Track not found: " & trackName number 4
end trackStrip

on bringToFront()
	tell application "Pro Tools" to activate
	tell application "System Events"
		if not (exists process "Pro Tools") then error "Pro Tools is not running" number 1
	end tell
end bringToFront
