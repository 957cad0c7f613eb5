#pragma once

#include "SimJson.h"

namespace tandrel::dawsim {

// The simulated host's model of the session's tracks, clips, edit state, clipboard and undo history, click track and bounce/export tasks.
class TrackModel {
public:
    Json toJson() const { return Json::object(); }
};

} // namespace tandrel::dawsim
