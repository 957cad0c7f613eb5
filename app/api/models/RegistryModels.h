/*
 * Declares backend records and two enums for the API layer. Each record derives from Model<Self>,
 * gives its modelName, and lists its members in fields() as a tuple of requiredField and
 * optionalField entries; some entries also give a snake_case wire spelling. Each enum provides
 * enumTypeName and enumTable, which pair every enumerator with its wire text. The
 * TANDREL_API_EXTERN_MODEL lines at the end are applied to each record.
 */
#pragma once

#include "api/models/Model.h"
#include "api/models/SessionPassModels.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

// Further backend records, known to the serializer registry only.

namespace tandrel::api {

enum class MessageInRoleEnum { user, assistant };
constexpr std::string_view enumTypeName(MessageInRoleEnum) { return "MessageInRoleEnum"; }
// Each enumerator appears once, paired with the exact lowercase text used on the wire.
constexpr auto enumTable(MessageInRoleEnum)
{
    using E = MessageInRoleEnum;
    return std::array{
        EnumEntry<E>{E::user, "user"},
        EnumEntry<E>{E::assistant, "assistant"},
    };
}

enum class MessageInModalityEnum { text, voice };
constexpr std::string_view enumTypeName(MessageInModalityEnum) { return "MessageInModalityEnum"; }
constexpr auto enumTable(MessageInModalityEnum)
{
    using E = MessageInModalityEnum;
    return std::array{
        EnumEntry<E>{E::text, "text"},
        EnumEntry<E>{E::voice, "voice"},
    };
}

// The user profile as the backend reports it.
struct UserResponse : Model<UserResponse> {
    static constexpr std::string_view modelName = "UserResponse";

    std::string email{};
    std::string id{};
    // Required, but value-initialized to false until it is read.
    bool isActive{};
    DateTime createdAt{};
    DateTime updatedAt{};
    // An optional field, so an absent value and an empty string stay distinct.
    std::optional<std::string> displayName;
    std::optional<std::string> photoUrl;
    std::optional<DateTime> lastLogin;

    // Entries with two names give the camelCase name first and the snake_case spelling second;
    // entries with one name use a single spelling.
    static constexpr auto fields()
    {
        using S = UserResponse;
        return std::tuple{
            requiredField("email", &S::email),
            requiredField("id", &S::id),
            requiredField("isActive", "is_active", &S::isActive),
            requiredField("createdAt", "created_at", &S::createdAt),
            requiredField("updatedAt", "updated_at", &S::updatedAt),
            optionalField("displayName", "display_name", &S::displayName),
            optionalField("photoUrl", "photo_url", &S::photoUrl),
            optionalField("lastLogin", "last_login", &S::lastLogin),
        };
    }
};

// An update of the user profile.
struct UserUpdate : Model<UserUpdate> {
    static constexpr std::string_view modelName = "UserUpdate";

    std::optional<std::string> displayName;
    std::optional<std::string> photoUrl;

    // No field is required, so an update may carry either field, both, or neither.
    static constexpr auto fields()
    {
        using S = UserUpdate;
        return std::tuple{
            optionalField("displayName", "display_name", &S::displayName),
            optionalField("photoUrl", "photo_url", &S::photoUrl),
        };
    }
};

// A DAW session by name and path.
struct ProToolsSessionIn : Model<ProToolsSessionIn> {
    static constexpr std::string_view modelName = "ProToolsSessionIn";

    std::string name{};
    std::string path{};

    static constexpr auto fields()
    {
        using S = ProToolsSessionIn;
        return std::tuple{
            requiredField("name", &S::name),
            requiredField("path", &S::path),
        };
    }
};

// A message-history entry; `modality` is text unless given.
struct MessageIn : Model<MessageIn> {
    static constexpr std::string_view modelName = "MessageIn";

    // Value-initialized to user, the first enumerator.
    MessageInRoleEnum role{};
    std::string content{};
    std::int64_t timestamp{};
    std::optional<MessageInModalityEnum> modality;
    std::optional<OpenAISessionIn> openAiSession;
    std::optional<ProToolsSessionIn> proToolsSession;

    static constexpr auto fields()
    {
        using S = MessageIn;
        return std::tuple{
            requiredField("role", &S::role),
            requiredField("content", &S::content),
            requiredField("timestamp", &S::timestamp),
            optionalField("modality", &S::modality),
            optionalField("openAiSession", &S::openAiSession),
            optionalField("proToolsSession", &S::proToolsSession),
        };
    }

    static void applyDefaults(Builder<MessageIn>& builder)
    {
        // Sets modality through the builder's member-pointer setter; it is the only field in this
        // file given a default.
        builder.set<&MessageIn::modality>(MessageInModalityEnum::text);
    }
};

// A page of message history, items as received.
struct MessagesPage : Model<MessagesPage> {
    static constexpr std::string_view modelName = "MessagesPage";

    // Items stay as JsonValue, so their contents are not checked against any record type.
    std::vector<JsonValue> items{};
    // An optional field, so an absent cursor is distinct from an empty one.
    std::optional<std::string> nextCursor;

    static constexpr auto fields()
    {
        using S = MessagesPage;
        return std::tuple{
            requiredField("items", &S::items),
            optionalField("nextCursor", &S::nextCursor),
        };
    }
};

// A page of session ids.
struct SessionsPage : Model<SessionsPage> {
    static constexpr std::string_view modelName = "SessionsPage";

    std::vector<std::string> sessionIds{};
    std::optional<std::string> nextCursor;

    static constexpr auto fields()
    {
        using S = SessionsPage;
        return std::tuple{
            requiredField("sessionIds", &S::sessionIds),
            optionalField("nextCursor", &S::nextCursor),
        };
    }
};

// A page of DAW session names.
struct ProToolsSessionsPage : Model<ProToolsSessionsPage> {
    static constexpr std::string_view modelName = "ProToolsSessionsPage";

    std::vector<std::string> sessionNames{};
    std::optional<std::string> nextCursor;

    static constexpr auto fields()
    {
        using S = ProToolsSessionsPage;
        return std::tuple{
            requiredField("sessionNames", &S::sessionNames),
            optionalField("nextCursor", &S::nextCursor),
        };
    }
};

// The reply to saving a message.
struct SaveResponse : Model<SaveResponse> {
    static constexpr std::string_view modelName = "SaveResponse";

    std::string userId{};
    std::string messageId{};
    std::int64_t timestamp{};
    bool stored{};

    static constexpr auto fields()
    {
        using S = SaveResponse;
        return std::tuple{
            requiredField("userId", &S::userId),
            requiredField("messageId", &S::messageId),
            requiredField("timestamp", &S::timestamp),
            requiredField("stored", &S::stored),
        };
    }
};

// One element of a validation error's location: a text or an integer.
struct ValidationErrorLocInner : Model<ValidationErrorLocInner> {
    static constexpr std::string_view modelName = "ValidationErrorLocInner";
    // Marks a record whose single field is a union of alternatives.
    static constexpr bool isAnyOfWrapper = true;

    // Holds either a text or a 64-bit integer.
    AnyOf<std::string, std::int64_t> anyOf{};

    static constexpr auto fields()
    {
        using S = ValidationErrorLocInner;
        return std::tuple{
            requiredField("anyOf", &S::anyOf),
        };
    }
};

// One validation failure.
struct ValidationError : Model<ValidationError> {
    static constexpr std::string_view modelName = "ValidationError";

    // Each location element is its own anyOf wrapper, so text and integer steps can mix in one
    // path.
    std::vector<ValidationErrorLocInner> loc{};
    std::string msg{};
    std::string type{};

    static constexpr auto fields()
    {
        using S = ValidationError;
        return std::tuple{
            requiredField("loc", &S::loc),
            requiredField("msg", &S::msg),
            requiredField("type", &S::type),
        };
    }
};

// The body of a validation failure; `detail` absent and empty are different values.
struct HTTPValidationError : Model<HTTPValidationError> {
    static constexpr std::string_view modelName = "HTTPValidationError";

    std::optional<std::vector<ValidationError>> detail;

    static constexpr auto fields()
    {
        using S = HTTPValidationError;
        return std::tuple{
            optionalField("detail", &S::detail),
        };
    }
};

} // namespace tandrel::api

// Applied once to every record declared above; neither enum appears in this list.
TANDREL_API_EXTERN_MODEL(UserResponse)
TANDREL_API_EXTERN_MODEL(UserUpdate)
TANDREL_API_EXTERN_MODEL(ProToolsSessionIn)
TANDREL_API_EXTERN_MODEL(MessageIn)
TANDREL_API_EXTERN_MODEL(MessagesPage)
TANDREL_API_EXTERN_MODEL(SessionsPage)
TANDREL_API_EXTERN_MODEL(ProToolsSessionsPage)
TANDREL_API_EXTERN_MODEL(SaveResponse)
TANDREL_API_EXTERN_MODEL(ValidationErrorLocInner)
TANDREL_API_EXTERN_MODEL(ValidationError)
TANDREL_API_EXTERN_MODEL(HTTPValidationError)
