#pragma once

#include "agents/runtime/SessionPass.h"
#include "core/errors/AppError.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tandrel::test {

// Keeps what the costs code hands the session pass; can be told to refuse.
class RecordingSessionPass : public agents::SessionPass {
public:
    std::vector<Json> costs;
    bool refuses = false;

    void addToSessionPass(const std::string&, Json) override {}
    void addCost(Json value) override
    {
        if (refuses)
            throw StateError("session pass closed");
        costs.push_back(std::move(value));
    }
    void setRealtimeSessionId(std::string id) override { sessionId_ = std::move(id); }
    std::optional<std::string> realtimeSessionId() const override { return sessionId_; }

private:
    std::optional<std::string> sessionId_;
};

} // namespace tandrel::test
