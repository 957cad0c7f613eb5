#pragma once

#include "api/entity/UserProfileData.h"
#include "core/json/JsonCodec.h"
#include "core/messages/Message.h"

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace tandrel {

// A list the state shares between its copies and never changes: every keystroke copies the state,
// and the chat history can hold thousands of messages. Equal element by element; the same list is
// equal at once.
template <class T>
class ImmutableList {
public:
    ImmutableList() : m_items(none()) {}
    explicit ImmutableList(std::vector<T> items) : m_items(std::make_shared<const std::vector<T>>(std::move(items))) {}

    const std::vector<T>& items() const { return *m_items; }
    std::size_t size() const { return m_items->size(); }
    bool empty() const { return m_items->empty(); }
    const T& operator[](std::size_t index) const { return (*m_items)[index]; }
    auto begin() const { return m_items->begin(); }
    auto end() const { return m_items->end(); }

    bool operator==(const ImmutableList& other) const { return m_items == other.m_items || *m_items == *other.m_items; }

private:
    static const std::shared_ptr<const std::vector<T>>& none()
    {
        static const auto list = std::make_shared<const std::vector<T>>();
        return list;
    }
    std::shared_ptr<const std::vector<T>> m_items;
};

// The text chat: the stored history, the sessions, the message field and its send state.
struct TextState {
    ImmutableList<Message> messages;         // newest first, as the store gives them
    ImmutableList<MessageSession> sessions;  // oldest first
    std::optional<MessageSession> lastLoadedSession;
    std::string inputText;
    bool isSendEnabled = false;
    bool isInputEnabled = true;
    bool isLoadingSessions = false;
    bool isLoadingMessages = false;
    std::optional<UserProfileData> userProfile;

    static constexpr auto jsonFields()
    {
        using S = TextState;
        return std::tuple{field("messages", &S::messages),
                          field("sessions", &S::sessions),
                          field("lastLoadedSession", &S::lastLoadedSession),
                          field("inputText", &S::inputText),
                          field("isSendEnabled", &S::isSendEnabled),
                          field("isInputEnabled", &S::isInputEnabled),
                          field("isLoadingSessions", &S::isLoadingSessions),
                          field("isLoadingMessages", &S::isLoadingMessages),
                          field("userProfile", &S::userProfile)};
    }
    bool operator==(const TextState&) const = default;
    // The class name and every field.
    std::string toString() const;
};

// The one effect: give the message field the keyboard again. All instances are equal.
struct FocusInputField {
    bool operator==(const FocusInputField&) const { return true; }
};
using TextEffect = FocusInputField;

// "TextEffect.focusInputField()"
std::string toString(const TextEffect& effect);

// The JSON views of the chat records are the store's own row forms.
Json messageJson(const Message& message);
Json messageSessionJson(const MessageSession& session);

template <>
struct JsonCodec<Message> {
    static Json write(const Message& message) { return messageJson(message); }
};

template <>
struct JsonCodec<MessageSession> {
    static Json write(const MessageSession& session) { return messageSessionJson(session); }
};

template <class T>
struct JsonCodec<ImmutableList<T>> {
    static Json write(const ImmutableList<T>& list) { return JsonCodec<std::vector<T>>::write(list.items()); }
};

} // namespace tandrel
