#pragma once

#include "agents/runtime/SessionPass.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tandrel::test {

// Keeps every entry in the order it was added; a key can be asked for all its values.
class RecordingSessionPass : public agents::SessionPass {
public:
    void addToSessionPass(const std::string& key, Json value) override { entries.emplace_back(key, std::move(value)); }
    void addCost(Json costs) override { addToSessionPass("cost", std::move(costs)); }
    void setRealtimeSessionId(std::string id) override { m_realtimeSessionId = std::move(id); }
    std::optional<std::string> realtimeSessionId() const override { return m_realtimeSessionId; }

    std::vector<Json> valuesOf(const std::string& key) const
    {
        std::vector<Json> values;
        for (const auto& [k, v] : entries)
            if (k == key)
                values.push_back(v);
        return values;
    }

    std::vector<std::pair<std::string, Json>> entries;

private:
    std::optional<std::string> m_realtimeSessionId;
};

} // namespace tandrel::test
