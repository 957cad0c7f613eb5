#pragma once

#include "FakeBackend.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tandrel::fakebackend {

struct FakeHistoryItem {
    std::string content;
    std::string role = "user";
    std::int64_t timestamp = 0;
    std::optional<std::string> itemId;
    std::string modality = "text";
    std::string proToolsName = "Song";
    std::string proToolsPath = "/Sessions/Song.ptx";
};

struct FakeHistorySession {
    std::string id;
    std::vector<FakeHistoryItem> items;
};

// Scripts the two history routes with what one full sync asks for, in its order: the session
// ids in pages with cursors, then each session's messages in pages (an empty session answers
// one empty page).
void scriptHistory(FakeBackend& backend, const std::vector<FakeHistorySession>& sessions, int sessionsPerPage = 50,
                   int messagesPerPage = 100);

} // namespace tandrel::fakebackend
