#pragma once

#include "core/json/Json.h"

#include <functional>
#include <optional>
#include <string>

namespace tandrel::agents {

// The process-wide log of one user request: every part of the system adds what it did, and the
// whole document is saved and sent once the request has been answered.
class SessionPass {
public:
    virtual ~SessionPass() = default;

    // A repeated key collects its values in a list.
    virtual void addToSessionPass(const std::string& key, Json value) = 0;
    // A value whose JSON form is made only when the document is read or saved, as for a record
    // stored as it is: a large snapshot then costs nothing while the model waits for a tool's
    // answer. The default encodes at once.
    using Encoder = std::function<Json()>;
    virtual void addEncodedLater(const std::string& key, Encoder encode) { addToSessionPass(key, encode()); }
    // The costs of one response, under "cost".
    virtual void addCost(Json costs) = 0;

    // The realtime session created most recently; the document is sent to the backend only when set.
    virtual void setRealtimeSessionId(std::string id) = 0;
    virtual std::optional<std::string> realtimeSessionId() const = 0;
};

} // namespace tandrel::agents
