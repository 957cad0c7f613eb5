/*
 * Maps chat records to and from the two SQLite tables, and renders them as text and JSON. The
 * Entity types are full rows. The DBCompanion types hold slots that are each present or absent,
 * and a nullable column is doubly optional so that "leave the column out" differs from "write
 * NULL". Each table's values() turns a companion into the columns for a statement, throwing
 * ArgumentError when a required one is absent, and read() rebuilds an Entity from a statement in
 * the order of the table's columns array. Times are stored as whole seconds and shown in JSON as
 * milliseconds.
 */
#include "ChatRows.h"

#include "core/log/LocalTimeText.h"

namespace tandrel {

namespace {

// Text output shows a missing value as the word null.
std::string text(const std::optional<std::string>& value) { return value ? *value : "null"; }

template <class E>
std::string enumValueText(E value)
{
    // The enum's type name, a dot, then the value's name.
    return std::string(enumTypeName(value)) + "." + std::string(enumName(value));
}

template <class T, class F>
std::string slotText(const std::optional<T>& slot, F show)
{
    return slot ? show(*slot) : "null";
}

Json optionalJson(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

db::SqlValue sqlText(const std::optional<std::string>& value)
{
    // A null optional becomes the monostate SqlValue, the nullable column's null.
    return value ? db::SqlValue(*value) : db::SqlValue(std::monostate{});
}

template <class E>
E readEnum(const db::Statement& statement, int column, std::string_view columnName)
{
    const auto stored = statement.text(column);
    // Values are stored by name, so any stored text without a matching name throws FormatError
    // naming the column.
    if (auto value = enumFromName<E>(stored))
        return *value;
    // `E{}` serves only to obtain the type name for the message.
    throw FormatError("Stored " + std::string(enumTypeName(E{})) + " \"" + stored + "\" in column "
                      + std::string(columnName) + " is not a known value");
}

[[noreturn]] void throwMissing(std::string_view table, std::string_view column)
{
    throw ArgumentError("A row of " + std::string(table) + " needs a value for " + std::string(column));
}

} // namespace

std::int64_t toStoredSeconds(DateTime time)
{
    // Truncates toward zero, so 1.9 s is stored as 1, and -1.5 s as -1.
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

DateTime fromStoredSeconds(std::int64_t seconds, std::string_view column)
{
    // A count outside the clock's range throws, with the message naming the column, for example
    // "Stored created_at".
    return requireTimeFromEpochSeconds(seconds, "Stored " + std::string(column));
}

std::string dateTimeText(DateTime time) { return localDateAndTime(time); }

std::int64_t toEpochMillis(DateTime time)
{
    // A row read back from the store always gives a multiple of 1000 here, since its fraction was
    // dropped on writing.
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

std::string OpenAISessionEntity::toString() const
{
    return "OpenAISessionEntity(id: " + id + ", updatedAt: " + dateTimeText(updatedAt) + ")";
}

Json OpenAISessionEntity::toJson() const { return Json{{"id", id}, {"updatedAt", toEpochMillis(updatedAt)}}; }

std::string MessageEntity::toString() const
{
    return "MessageEntity(id: " + id + ", content: " + content + ", openAiSessionId: " + text(openAiSessionId)
           + ", proToolsSessionName: " + text(proToolsSessionName) + ", proToolsSessionPath: "
           + text(proToolsSessionPath) + ", senderType: " + enumValueText(senderType)
           + ", modality: " + enumValueText(modality) + ", createdAt: " + dateTimeText(createdAt) + ")";
}

Json MessageEntity::toJson() const
{
    return Json{{"id", id},
                {"content", content},
                {"openAiSessionId", optionalJson(openAiSessionId)},
                {"proToolsSessionName", optionalJson(proToolsSessionName)},
                {"proToolsSessionPath", optionalJson(proToolsSessionPath)},
                {"senderType", std::string(enumName(senderType))},
                {"modality", std::string(enumName(modality))},
                {"createdAt", toEpochMillis(createdAt)}};
}

std::string OpenAISessionDBCompanion::toString() const
{
    auto same = [](const std::string& v) { return v; };
    // An absent slot prints as null, which for the nullable slots looks the same as a present
    // null.
    return "OpenAISessionDBCompanion(id: " + slotText(id, same) + ", updatedAt: " + slotText(updatedAt, dateTimeText)
           + ", rowid: " + slotText(rowid, [](std::int64_t v) { return std::to_string(v); }) + ")";
}

MessageDBCompanion MessageDBCompanion::of(const MessageEntity& row)
{
    MessageDBCompanion out;
    out.id = row.id;
    out.content = row.content;
    // A null field of the entity stays absent, so its column is left out of the statement instead
    // of being written as NULL.
    if (row.openAiSessionId)
        out.openAiSessionId = row.openAiSessionId;
    if (row.proToolsSessionName)
        out.proToolsSessionName = row.proToolsSessionName;
    if (row.proToolsSessionPath)
        out.proToolsSessionPath = row.proToolsSessionPath;
    out.senderType = row.senderType;
    out.modality = row.modality;
    out.createdAt = row.createdAt;
    return out;
}

std::string MessageDBCompanion::toString() const
{
    auto same = [](const std::string& v) { return v; };
    auto nullable = [](const std::optional<std::string>& v) { return text(v); };
    return "MessageDBCompanion(id: " + slotText(id, same) + ", content: " + slotText(content, same)
           + ", openAiSessionId: " + slotText(openAiSessionId, nullable)
           + ", proToolsSessionName: " + slotText(proToolsSessionName, nullable)
           + ", proToolsSessionPath: " + slotText(proToolsSessionPath, nullable)
           + ", senderType: " + slotText(senderType, enumValueText<MessageSenderType>)
           + ", modality: " + slotText(modality, enumValueText<AgentModality>)
           + ", createdAt: " + slotText(createdAt, dateTimeText)
           + ", rowid: " + slotText(rowid, [](std::int64_t v) { return std::to_string(v); }) + ")";
}

namespace db {

ColumnValues SessionTable::values(const OpenAISessionDBCompanion& row)
{
    if (!row.id)
        throwMissing(name, "id");
    if (!row.updatedAt)
        throwMissing(name, "updated_at");
    // A rowid is sent only when the slot holds one.
    ColumnValues out{{"id", *row.id}, {"updated_at", toStoredSeconds(*row.updatedAt)}};
    if (row.rowid)
        out.emplace_back("rowid", *row.rowid);
    return out;
}

OpenAISessionEntity SessionTable::read(const Statement& statement)
{
    return {statement.text(0), fromStoredSeconds(statement.integer(1), "updated_at")};
}

ColumnValues MessageTable::values(const MessageDBCompanion& row)
{
    if (!row.id)
        throwMissing(name, "id");
    if (!row.content)
        throwMissing(name, "content");
    if (!row.createdAt)
        throwMissing(name, "created_at");
    if (!row.senderType)
        throwMissing(name, "sender_type");
    if (!row.modality)
        throwMissing(name, "modality");
    ColumnValues out{{"id", *row.id}, {"content", *row.content}};
    // A present slot holding null gives an SQL NULL through sqlText.
    if (row.openAiSessionId)
        out.emplace_back("open_ai_session_id", sqlText(*row.openAiSessionId));
    if (row.proToolsSessionName)
        out.emplace_back("pro_tools_session_name", sqlText(*row.proToolsSessionName));
    if (row.proToolsSessionPath)
        out.emplace_back("pro_tools_session_path", sqlText(*row.proToolsSessionPath));
    // Enums are written by name, which readEnum maps back.
    out.emplace_back("sender_type", std::string(enumName(*row.senderType)));
    out.emplace_back("modality", std::string(enumName(*row.modality)));
    out.emplace_back("created_at", toStoredSeconds(*row.createdAt));
    if (row.rowid)
        out.emplace_back("rowid", *row.rowid);
    return out;
}

MessageEntity MessageTable::read(const Statement& statement)
{
    MessageEntity row;
    // Indexes 0 to 7 follow the order of MessageTable::columns, so the select must list the
    // columns in that order.
    row.id = statement.text(0);
    row.content = statement.text(1);
    row.openAiSessionId = statement.optionalText(2);
    row.proToolsSessionName = statement.optionalText(3);
    row.proToolsSessionPath = statement.optionalText(4);
    row.senderType = readEnum<MessageSenderType>(statement, 5, "sender_type");
    row.modality = readEnum<AgentModality>(statement, 6, "modality");
    row.createdAt = fromStoredSeconds(statement.integer(7), "created_at");
    return row;
}

} // namespace db

} // namespace tandrel
