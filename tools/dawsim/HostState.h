#pragma once

#include "HostModel.h"
#include "SessionModel.h"
#include "TaskTable.h"
#include "TrackModel.h"

#include <cstdint>
#include <optional>

namespace tandrel::dawsim {

// Everything a command or script handler works on: the host, the open session with its
// timeline and transport, its tracks and clips, and the running tasks.
struct HostState {
    HostModel model;
    SessionModel session;
    TrackModel tracks;
    TaskTable tasks;
    // How long after Track > Delete Pro Tools' question before deleting a track shows, in ms;
    // nothing when it never shows. Tests set it through the "dawsim.deleteDialog" script.
    std::optional<std::int32_t> deleteDialogDelayMs = 0;
};

} // namespace tandrel::dawsim
