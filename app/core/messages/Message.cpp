/*
 * Renders Message and MessageSession as debug text and converts messages to and from their
 * database rows. Enum fields print as TypeName.value, and an absent DAW session name prints as
 * null.
 */
#include "Message.h"

#include "Mappers.h"

namespace tandrel {

std::string Message::toString() const
{
    return "Message(id: " + id + ", openAiSessionId: " + openAiSessionId
           + ", proToolsSessionName: " + (proToolsSessionName ? *proToolsSessionName : "null")
           + ", content: " + content + ", senderType: " + std::string(enumTypeName(senderType)) + "."
           + std::string(enumName(senderType)) + ", modality: " + std::string(enumTypeName(modality)) + "."
           + std::string(enumName(modality)) + ", createdAt: " + dateTimeText(createdAt) + ")";
}

std::string MessageSession::toString() const
{
    return "MessageSession(id: " + id + ", updatedAt: " + dateTimeText(updatedAt) + ")";
}

MessageEntity MessageDbMapper::toDb(const Message& message) const
{
    MessageEntity row;
    row.id = message.id;
    row.content = message.content;
    // An empty session id leaves the row's session unset, so it is stored as NULL. fromDb turns
    // NULL back into an empty id, so an empty id survives a round trip.
    if (!message.openAiSessionId.empty())
        row.openAiSessionId = message.openAiSessionId;
    row.proToolsSessionName = message.proToolsSessionName;
    row.senderType = message.senderType;
    row.modality = message.modality;
    row.createdAt = message.createdAt;
    return row;
}

Message MessageDbMapper::fromDb(const MessageEntity& row) const
{
    // Brace order follows Message's declaration: id, session id, DAW name, content, sender,
    // modality, time.
    return {row.id,      row.openAiSessionId.value_or(""), row.proToolsSessionName, row.content,
            row.senderType, row.modality,                  row.createdAt};
}

} // namespace tandrel
