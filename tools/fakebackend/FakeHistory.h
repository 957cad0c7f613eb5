#pragma once

#include "FakeBackend.h"

#include <chrono>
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
    // Every page of the session answers this status instead, or only the page `failingPage` when set.
    std::optional<int> failsWith;
    // How long each page of the session is held.
    std::chrono::milliseconds delay{0};
    // The one page, counted from 0, that answers `failsWith`: the pages before and after it answer.
    std::optional<std::size_t> failingPage;
};

// Serves the two history routes from `sessions`, as the backend does: the session ids in pages
// with cursors, and each session's messages in pages (an empty session answers one empty page).
// Every request is answered from its session id and cursor, whatever the order the requests
// come in and however often; an unknown session or cursor answers 404.
void serveHistory(FakeBackend& backend, const std::vector<FakeHistorySession>& sessions, int sessionsPerPage = 50,
                  int messagesPerPage = 100);

} // namespace tandrel::fakebackend
