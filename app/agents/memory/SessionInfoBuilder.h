#pragma once

#include "agents/memory/SessionState.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <string>

namespace tandrel {
class DAWFacade;
}

namespace tandrel::agents {

// Builds a snapshot of the open DAW session with twelve queries, one after another.
class SessionInfoBuilder {
public:
    // A query that fails never fails the build: the name, the three session values and the
    // track, clip and marker lists select the default state; the others fall back one by one.
    static QCoro::Task<SessionState> build(std::shared_ptr<DAWFacade> facade);
    // The session's name alone, with one query; empty when it cannot be read.
    static QCoro::Task<std::string> sessionName(std::shared_ptr<DAWFacade> facade);

    // The state given when critical data is missing.
    static SessionState defaultState() { return {}; }
};

} // namespace tandrel::agents
