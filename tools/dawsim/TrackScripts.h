#pragma once

#include "ScriptHandlerTable.h"

namespace tandrel::dawsim {

// Our AppleScript files that act on tracks, clips, plug-ins, sends and the click track, each
// checking its arguments as the real script would need them; a script that cannot do its work
// exits 1 with the reason on standard error.
//
// Two more names serve tests and benchmarks through the control service's RunScript (no asset
// file has them):
//   "dawsim.load" [json]: adds {"tracks": [...], "clips": [...]} to the model. A track is
//     {"name", "type", "format", "timebase", "folder", "muted", "soloed", "solo_safe",
//     "record_enabled", "selected", "hidden", "input", "output"}, a clip {"name", "track",
//     "start", "end", "type", "file_id"}; all but the names may be left out. Every value must
//     have its type, and positions are whole samples from 0 to a day at 192 kHz, with the end
//     after the start; a load that breaks this fails whole and adds nothing.
//   "dawsim.generate" [tracks, clips]: adds that many audio tracks ("Track 1", ...) and clips
//     spread over them ("Clip 1", ...).
//   "dawsim.deleteDialog" [delay]: when Pro Tools asks before deleting a track, in ms after the
//     Delete command (0 at once, as after a reset), or "never". RemoveSelectedTrack waits up to
//     5 s for the question, as the script does, and fails when it came later or never.
//
// The scripts find a track by its strip's group name, "<track> - <type text>", with the rule
// the AppleScript files use: the part before the last " - " equals the name exactly.
void addTrackScripts(ScriptHandlerTable& scripts);

} // namespace tandrel::dawsim
