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

-- The track's strip in the Mix window: see isTrackGroup.
on trackStrip(proTools, trackName, typeWord)
	tell application "System Events"
		repeat with w in (windows of proTools)
			if name of w starts with "Mix: " then
				repeat with g in (groups of w)
					if my isTrackGroup(name of g, trackName, typeWord) then return g
				end repeat
			end if
		end repeat
	end tell
	error "Track not found: " & trackName number 4
end trackStrip

-- Whether a strip or header group belongs to the named track. Pro Tools names the group
-- "<track> - <type>...", and the type part never holds " - " while a track name may
-- ("Vocal - Lead"), so the track's name is all before the last " - ". It must equal the
-- name whole and with case considered: "Vocal" is neither "Vocal - Lead" nor "vocal".
on isTrackGroup(groupName, trackName, typeWord)
	if groupName is missing value then return false
	considering case
		if groupName does not start with (trackName & " - ") then return false
	end considering
	set nameLength to (length of trackName) + 3
	if (length of groupName) is nameLength then
		set typePart to ""
	else
		set typePart to text (nameLength + 1) thru -1 of groupName
	end if
	-- The " - " after the name must be the last one, also where one would overlap it.
	if ("- " & typePart) contains " - " then return false
	return typeWord is "" or typePart contains typeWord
end isTrackGroup

on bringToFront()
	tell application "Pro Tools" to activate
	tell application "System Events"
		if not (exists process "Pro Tools") then error "Pro Tools is not running" number 1
	end tell
end bringToFront
