-- tandrel-script: LoadTrackPreset
-- Recalls a track preset onto an existing track.
-- Arguments: preset (path under the Track Presets folder, without extension, parts joined by
-- "/"), track name, track type word. Output: none.

on run argv
	if (count of argv) is not 3 then error "Expected 3 arguments: preset, track, track type" number 10
	set presetPath to item 1 of argv
	set trackName to item 2 of argv
	set typeWord to item 3 of argv
	if presetPath is "" then error "The preset is empty" number 11
	set AppleScript's text item delimiters to "/"
	set presetParts to text items of presetPath
	set AppleScript's text item delimiters to ""
	my bringToFront()
	tell application "System Events"
		tell process "Pro Tools"
			set strip to my trackStrip(it, trackName, typeWord)
			click button "Track name" of strip
			set presetMenu to menu 1 of menu item "Recall Track Preset" of menu 1 of button "Track name" of strip
			set current to presetMenu
			repeat with i from 1 to (count of presetParts) - 1
				set current to menu 1 of menu item (item i of presetParts) of current
			end repeat
			click menu item (item -1 of presetParts) of current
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
