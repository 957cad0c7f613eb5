#pragma once

#include "HostModel.h"
#include "SessionModel.h"
#include "TaskTable.h"
#include "TrackModel.h"

namespace tandrel::dawsim {

// Everything a command or script handler works on: the host, the open session with its
// timeline and transport, its tracks and clips, and the running tasks.
struct HostState {
    HostModel model;
    SessionModel session;
    TrackModel tracks;
    TaskTable tasks;
};

} // namespace tandrel::dawsim
