/*
 * Serves the backend's two message-history routes from a fixed list of sessions. serveHistory
 * builds every page before the first request: the pages of session ids, and for each session its
 * pages of messages with any scripted failure already put in place. It then registers one
 * responder per route with answerWith, and each responder only reads those built pages. A cursor
 * is the start index of the next page in decimal, bare for the id list and after "<session id>:"
 * for messages. pageNamed turns it back into a page index, so requests in any order and any number
 * of repeats get the same page.
 */
#include "FakeHistory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <vector>

namespace tandrel::fakebackend {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

ScriptedAnswer page(QJsonObject body, const std::optional<std::string>& cursor)
{
    // The key is set on every page, as JSON null on the last page rather than left out.
    body["nextCursor"] = cursor ? QJsonValue(q(*cursor)) : QJsonValue(QJsonValue::Null);
    return {200, QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString()};
}

// The one answer for a session id that is not in the history, or for a cursor that pageNamed turns
// down.
const ScriptedAnswer kUnknown{404, R"({"detail":"Not Found"})"};

// The item's timestamp goes out twice, at the top level and inside openAiSession. It is cast to
// double for the JSON value, which is exact only up to 2^53. An absent itemId is sent as JSON
// null.
QJsonObject item(const std::string& sessionId, const FakeHistoryItem& m)
{
    return {{"content", q(m.content)},
            {"role", q(m.role)},
            {"timestamp", static_cast<double>(m.timestamp)},
            {"openAiSession",
             QJsonObject{{"id", q(sessionId)},
                         {"itemId", m.itemId ? QJsonValue(q(*m.itemId)) : QJsonValue(QJsonValue::Null)},
                         {"timestamp", static_cast<double>(m.timestamp)}}},
            {"proToolsSession", QJsonObject{{"name", q(m.proToolsName)}, {"path", q(m.proToolsPath)}}},
            {"modality", q(m.modality)}};
}

std::optional<std::string> queryValue(const RecordedRequest& request, const std::string& key)
{
    // The first pair with the key wins; later repeats of it are ignored.
    for (const auto& [name, value] : request.query)
        if (name == key)
            return value;
    return std::nullopt;
}

// The page a cursor names: the first without a cursor, else the one starting at the index after
// `prefix`; nothing for a cursor this history never gave out.
std::optional<std::size_t> pageNamed(const std::optional<std::string>& cursor, const std::string& prefix, int pageSize,
                                     std::size_t pageCount)
{
    if (!cursor)
        return 0;
    // The session-id list uses an empty prefix, so every cursor passes this check and only the
    // number decides.
    if (cursor->compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    int start = 0;
    const char* first = cursor->data() + prefix.size();
    const char* last = cursor->data() + cursor->size();
    // With prefix "s1:" and 100 per page, the cursor "s1:200" parses to 200 and gives index 2. The
    // cursors "s1:200x" (not all digits), "s1:0" (page 0 is only reached without a cursor),
    // "s1:150" (not a page start) and a value too big for int all give nothing.
    const auto [end, error] = std::from_chars(first, last, start);
    if (error != std::errc() || end != last || start <= 0 || start % pageSize != 0)
        return std::nullopt;
    const auto index = static_cast<std::size_t>(start / pageSize);
    // A start past the built pages gives nothing: with 3 pages of 100, "300" gives index 3, which
    // is refused.
    if (index >= pageCount)
        return std::nullopt;
    return index;
}

// Every page made before the first request, so that serving one costs what a server's does.
std::vector<ScriptedAnswer> sessionIdPages(const std::vector<FakeHistorySession>& sessions, int sessionsPerPage)
{
    std::vector<ScriptedAnswer> pages;
    const auto count = static_cast<int>(sessions.size());
    // The start == 0 test runs the loop once with no sessions, so an empty history answers one
    // page with an empty list and a null cursor. With 120 sessions and 50 per page, the starts are
    // 0, 50 and 100, and the cursors are "50", "100" and null.
    for (int start = 0; start == 0 || start < count; start += sessionsPerPage) {
        QJsonArray ids;
        const int end = std::min(count, start + sessionsPerPage);
        for (int i = start; i < end; ++i)
            ids.append(q(sessions[static_cast<std::size_t>(i)].id));
        pages.push_back(page({{"sessionIds", ids}}, end < count ? std::optional(std::to_string(end)) : std::nullopt));
    }
    return pages;
}

// A session's pages; a session failing whole has one answer, given for whatever page is asked.
struct MessagePages {
    std::vector<ScriptedAnswer> pages;
    bool failsEveryPage = false;
};

MessagePages messagePages(const FakeHistorySession& session, int messagesPerPage)
{
    // The status is read only when failsWith is set; otherwise this answer is never used. It keeps
    // the session's delay, as the pages do.
    const ScriptedAnswer failure{session.failsWith.value_or(0), R"({"detail":"unavailable"})", session.delay};
    // Without failingPage the session keeps this one answer, and the flag makes the responder give
    // it for any cursor.
    if (session.failsWith && !session.failingPage)
        return {{failure}, true};
    MessagePages out;
    auto& pages = out.pages;
    const auto count = static_cast<int>(session.items.size());
    for (int start = 0; start == 0 || start < count; start += messagesPerPage) {
        QJsonArray items;
        const int end = std::min(count, start + messagesPerPage);
        for (int i = start; i < end; ++i)
            items.append(item(session.id, session.items[static_cast<std::size_t>(i)]));
        pages.push_back(page({{"items", items}}, end < count ? std::optional(session.id + ":" + std::to_string(end))
                                                             : std::nullopt));
        pages.back().delay = session.delay;
    }
    // The failure replaces the whole page, so that answer has no nextCursor. The page after it
    // still answers to its own cursor. A failingPage past the last page is ignored, and every page
    // answers normally.
    if (session.failsWith && *session.failingPage < pages.size())
        pages[*session.failingPage] = failure;
    return out;
}

} // namespace

void serveHistory(FakeBackend& backend, const std::vector<FakeHistorySession>& sessions, int sessionsPerPage,
                  int messagesPerPage)
{
    // The pages sit behind shared_ptr so that the responder lambdas can be copied into
    // std::function without copying the pages.
    auto idPages = std::make_shared<const std::vector<ScriptedAnswer>>(sessionIdPages(sessions, sessionsPerPage));
    backend.answerWith("listOpenaiSessions", [idPages, sessionsPerPage](const RecordedRequest& request) {
        const auto index = pageNamed(queryValue(request, "cursor"), "", sessionsPerPage, idPages->size());
        return index ? (*idPages)[*index] : kUnknown;
    });

    auto pagesById = std::make_shared<std::map<std::string, MessagePages>>();
    for (const auto& session : sessions)
        pagesById->emplace(session.id, messagePages(session, messagesPerPage));
    backend.answerWith("listMessagesForOpenaiSession", [pagesById, messagesPerPage](const RecordedRequest& request) {
        // Route matching leaves one segment after the route's prefix. It is percent-decoded so
        // that an id containing escaped characters matches its key here.
        const auto slash = request.path.rfind('/');
        const auto id = QUrl::fromPercentEncoding(QByteArray::fromStdString(request.path.substr(slash + 1))).toStdString();
        const auto found = pagesById->find(id);
        if (found == pagesById->end())
            return kUnknown;
        const auto& [pages, failsEveryPage] = found->second;
        if (failsEveryPage)
            return pages.front();
        // The prefix is the decoded id plus ":", which is exactly what messagePages wrote into its
        // cursors.
        const auto index = pageNamed(queryValue(request, "cursor"), id + ":", messagesPerPage, pages.size());
        return index ? pages[*index] : kUnknown;
    });
}

} // namespace tandrel::fakebackend
