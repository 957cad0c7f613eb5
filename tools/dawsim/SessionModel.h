#pragma once

#include "SimJson.h"

namespace tandrel::dawsim {

// The simulated host's model of the open session: its file on the simulated disk, audio format, tempo, transport, timeline selection, markers, counter and zoom.
class SessionModel {
public:
    Json toJson() const { return Json::object(); }
};

} // namespace tandrel::dawsim
