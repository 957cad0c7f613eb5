#pragma once

#include "core/database/Sqlite.h"
#include "core/entities/ChatEnums.h"
#include "core/json/Json.h"
#include "core/time/EpochTime.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tandrel {

// The store keeps whole seconds since the epoch; the fraction is dropped on writing. A stored
// count outside the clock's range raises FormatError naming the column.
std::int64_t toStoredSeconds(DateTime time);
DateTime fromStoredSeconds(std::int64_t seconds, std::string_view column = "time");
// "2024-03-05 14:07:09.000": how the records show a date-time (local time).
std::string dateTimeText(DateTime time);
std::int64_t toEpochMillis(DateTime time);

// One row of open_a_i_session_d_b.
struct OpenAISessionEntity {
    std::string id;
    DateTime updatedAt;

    bool operator==(const OpenAISessionEntity&) const = default;
    std::string toString() const;
    Json toJson() const;
};

// One row of message_d_b.
struct MessageEntity {
    std::string id;
    std::string content;
    std::optional<std::string> openAiSessionId;
    std::optional<std::string> proToolsSessionName;
    std::optional<std::string> proToolsSessionPath;
    MessageSenderType senderType = MessageSenderType::user;
    AgentModality modality = AgentModality::text;
    DateTime createdAt;

    bool operator==(const MessageEntity&) const = default;
    std::string toString() const;
    Json toJson() const;
};

// Partial rows: each slot absent or holding a value (a nullable column's value may be null).
struct OpenAISessionDBCompanion {
    std::optional<std::string> id;
    std::optional<DateTime> updatedAt;
    std::optional<std::int64_t> rowid;

    static OpenAISessionDBCompanion of(const OpenAISessionEntity& row) { return {row.id, row.updatedAt, std::nullopt}; }
    bool operator==(const OpenAISessionDBCompanion&) const = default;
    std::string toString() const;
};

struct MessageDBCompanion {
    std::optional<std::string> id;
    std::optional<std::string> content;
    std::optional<std::optional<std::string>> openAiSessionId;
    std::optional<std::optional<std::string>> proToolsSessionName;
    std::optional<std::optional<std::string>> proToolsSessionPath;
    std::optional<MessageSenderType> senderType;
    std::optional<AgentModality> modality;
    std::optional<DateTime> createdAt;
    std::optional<std::int64_t> rowid;

    // An absent optional field leaves its column out of the statement.
    static MessageDBCompanion of(const MessageEntity& row);
    bool operator==(const MessageDBCompanion&) const = default;
    std::string toString() const;
};

namespace db {

using ColumnValues = std::vector<std::pair<std::string_view, SqlValue>>;

// The two tables: their SQL names, columns, and how a row record maps to them.
struct SessionTable {
    using Row = OpenAISessionEntity;
    static constexpr std::string_view name = "open_a_i_session_d_b";
    static constexpr std::array<std::string_view, 2> columns{"id", "updated_at"};
    static constexpr std::string_view createSql = "CREATE TABLE IF NOT EXISTS open_a_i_session_d_b ("
                                                  "id TEXT NOT NULL, updated_at INTEGER NOT NULL, PRIMARY KEY (id))";
    // The present columns; raises ArgumentError when a required one is missing.
    static ColumnValues values(const OpenAISessionDBCompanion& row);
    static ColumnValues values(const Row& row) { return values(OpenAISessionDBCompanion::of(row)); }
    static Row read(const Statement& statement);
};

struct MessageTable {
    using Row = MessageEntity;
    static constexpr std::string_view name = "message_d_b";
    static constexpr std::array<std::string_view, 8> columns{
        "id", "content", "open_ai_session_id", "pro_tools_session_name", "pro_tools_session_path",
        "sender_type", "modality", "created_at"};
    static constexpr std::string_view createSql
        = "CREATE TABLE IF NOT EXISTS message_d_b ("
          "id TEXT NOT NULL, content TEXT NOT NULL, "
          "open_ai_session_id TEXT NULL REFERENCES open_a_i_session_d_b (id), "
          "pro_tools_session_name TEXT NULL, pro_tools_session_path TEXT NULL, "
          "sender_type TEXT NOT NULL, modality TEXT NOT NULL, created_at INTEGER NOT NULL, PRIMARY KEY (id))";
    static ColumnValues values(const MessageDBCompanion& row);
    static ColumnValues values(const Row& row) { return values(MessageDBCompanion::of(row)); }
    // Raises FormatError for a stored enum name that is not a value's name.
    static Row read(const Statement& statement);
};

} // namespace db

} // namespace tandrel
