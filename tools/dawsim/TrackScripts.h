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
//     "start", "end", "type", "file_id"}; all but the names may be left out.
//   "dawsim.generate" [tracks, clips]: adds that many audio tracks ("Track 1", ...) and clips
//     spread over them ("Clip 1", ...).
void addTrackScripts(ScriptHandlerTable& scripts);

} // namespace tandrel::dawsim
