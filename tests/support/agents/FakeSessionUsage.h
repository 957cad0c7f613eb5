#pragma once

#include "agents/runtime/SessionUsage.h"
#include "core/errors/AppError.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tandrel::test {

// Records what would be written to the usage files; each operation can be told to fail.
// A missing writer is a null pointer where the agent takes one.
class FakeSessionUsage : public agents::SessionUsage {
public:
    struct Saved {
        Json data;
        std::string realtimeSessionId;
        agents::SessionDataType kind;
    };
    struct Snapshot {
        std::int64_t chars;
        std::string realtimeSessionId;
    };

    QCoro::Task<void> saveSessionData(Json data, std::string realtimeSessionId, agents::SessionDataType kind) override
    {
        if (saveFailure)
            throw AppError(*saveFailure);
        saved.push_back({std::move(data), std::move(realtimeSessionId), kind});
        co_return;
    }

    QCoro::Task<void> recordMemoryProjectionSnapshot(std::int64_t chars, std::string realtimeSessionId) override
    {
        if (snapshotFailure)
            throw AppError(*snapshotFailure);
        snapshots.push_back({chars, std::move(realtimeSessionId)});
        co_return;
    }

    std::optional<std::string> saveFailure;     // set: saveSessionData fails with this text
    std::optional<std::string> snapshotFailure; // set: recordMemoryProjectionSnapshot fails with this text
    std::vector<Saved> saved;
    std::vector<Snapshot> snapshots;
};

} // namespace tandrel::test
