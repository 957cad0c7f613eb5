-- tandrel-script: RemoveSelectedTrack
-- Selects a track and deletes it, clips and all.
-- Arguments: track name. Output: none.

on run argv
	if (count of argv) is not 1 then error "Expected 1 argument: track" number 10
	set trackName to item 1 of argv
	my bringToFront()
	tell application "System Events"
		tell process "Pro Tools"
			set strip to my trackStrip(it, trackName, "")
			click button "Track name" of strip
		end tell
	end tell
	my clickMenu({"Track", "Delete..."})
	tell application "System Events"
		tell process "Pro Tools"
			-- Pro Tools asks only when the track holds clips or playlists.
			delay 0.3
			repeat with w in windows
				if exists button "Delete" of w then
					click button "Delete" of w
					exit repeat
				end if
			end repeat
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
