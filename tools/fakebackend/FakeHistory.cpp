#include "FakeHistory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace tandrel::fakebackend {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

ScriptedAnswer page(QJsonObject body, const std::optional<std::string>& cursor)
{
    body["nextCursor"] = cursor ? QJsonValue(q(*cursor)) : QJsonValue(QJsonValue::Null);
    return {200, QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString()};
}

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

} // namespace

void scriptHistory(FakeBackend& backend, const std::vector<FakeHistorySession>& sessions, int sessionsPerPage,
                   int messagesPerPage)
{
    std::vector<ScriptedAnswer> sessionPages;
    const auto sessionCount = static_cast<int>(sessions.size());
    for (int start = 0; start == 0 || start < sessionCount; start += sessionsPerPage) {
        QJsonArray ids;
        for (int i = start; i < std::min(sessionCount, start + sessionsPerPage); ++i)
            ids.append(q(sessions[static_cast<std::size_t>(i)].id));
        const bool last = start + sessionsPerPage >= sessionCount;
        sessionPages.push_back(page({{"sessionIds", ids}}, last ? std::nullopt
                                                                : std::optional(std::to_string(start + sessionsPerPage))));
    }
    backend.script("listOpenaiSessions", std::move(sessionPages));

    std::vector<ScriptedAnswer> messagePages;
    for (const auto& session : sessions) {
        const auto count = static_cast<int>(session.items.size());
        for (int start = 0; start == 0 || start < count; start += messagesPerPage) {
            QJsonArray items;
            for (int i = start; i < std::min(count, start + messagesPerPage); ++i)
                items.append(item(session.id, session.items[static_cast<std::size_t>(i)]));
            const bool last = start + messagesPerPage >= count;
            messagePages.push_back(page({{"items", items}}, last ? std::nullopt
                                                                 : std::optional(session.id + ":" + std::to_string(start + messagesPerPage))));
        }
    }
    backend.script("listMessagesForOpenaiSession", std::move(messagePages));
}

} // namespace tandrel::fakebackend
