/*
 * Declares the request and reply of the server-command exchange as Model records, whose fields()
 * tuples list each member with its JSON key and whether it is required or optional. A YOXRequest
 * carries the prompt and a YOXCurrentState that holds the session state as text. A YOXResponse
 * carries thoughts, a YOXAPIContext of operations, and an optional cost, time, usage and Message
 * list. Each operation is a YOXAPIContextOperationsInner whose anyOf holds one of five action
 * types from the included operation headers, so those headers have to come first.
 */
#pragma once

#include "api/models/Model.h"
#include "api/models/BusClickApplicationModels.h"
#include "api/models/SessionOperationModels.h"
#include "api/models/TrackOperationModels.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

// The server-command request and response.

namespace tandrel::api {

// Value-initializing a Role, as the role{} member of Message does, gives user, the first
// enumerator.
enum class Role { user, assistant, system };
constexpr std::string_view enumTypeName(Role) { return "Role"; }
// enumTypeName and enumTable take an unnamed enum argument only to pick the overload by type. The
// table pairs each of the three enumerators with its text.
constexpr auto enumTable(Role)
{
    using E = Role;
    return std::array{
        EnumEntry<E>{E::user, "user"},
        EnumEntry<E>{E::assistant, "assistant"},
        EnumEntry<E>{E::system, "system"},
    };
}

// The DAW session state sent with a request: a JSON document as text.
struct YOXCurrentState : Model<YOXCurrentState> {
    static constexpr std::string_view modelName = "YOXCurrentState";

    std::optional<std::string> sessionInfo;

    static constexpr auto fields()
    {
        using S = YOXCurrentState;
        return std::tuple{
            optionalField("sessionInfo", &S::sessionInfo),
        };
    }
};

// The body of POST "/message". `state` is always written, empty when never touched.
struct YOXRequest : Model<YOXRequest> {
    static constexpr std::string_view modelName = "YOXRequest";

    std::string prompt{};
    YOXCurrentState state{};
    std::optional<std::string> sessionID;

    static constexpr auto fields()
    {
        using S = YOXRequest;
        return std::tuple{
            requiredField("prompt", &S::prompt),
            requiredField("state", &S::state),
            optionalField("sessionID", &S::sessionID),
        };
    }
};

// One model message of a reply.
struct Message : Model<Message> {
    static constexpr std::string_view modelName = "Message";

    Role role{};
    std::string content{};

    static constexpr auto fields()
    {
        using S = Message;
        return std::tuple{
            requiredField("role", &S::role),
            requiredField("content", &S::content),
        };
    }
};

// One operation: the member index tells its kind (0 session, 1 track, 2 bus, 3 application, 4
// click track).
struct YOXAPIContextOperationsInner : Model<YOXAPIContextOperationsInner> {
    static constexpr std::string_view modelName = "YOXAPIContextOperationsInner";
    // Marks this record as a one-of wrapper whose single member is anyOf. The five alternatives
    // keep the order that the index numbers above rely on, so inserting one shifts the kind of
    // every later index.
    static constexpr bool isAnyOfWrapper = true;

    AnyOf<YOXSessionAction, YOXTrackAction, YOXBusAction, YOXApplicationAction, YOXClickTrackAction> anyOf{};

    static constexpr auto fields()
    {
        using S = YOXAPIContextOperationsInner;
        return std::tuple{
            requiredField("anyOf", &S::anyOf),
        };
    }
};

// The operations of a reply and its message.
struct YOXAPIContext : Model<YOXAPIContext> {
    static constexpr std::string_view modelName = "YOXAPIContext";

    // operations is required and message is optional, so a reply's context can leave out its
    // message but not its operation list.
    std::vector<YOXAPIContextOperationsInner> operations{};
    std::optional<std::string> message;

    static constexpr auto fields()
    {
        using S = YOXAPIContext;
        return std::tuple{
            requiredField("operations", &S::operations),
            optionalField("message", &S::message),
        };
    }
};

// The reply of POST "/message"; read whole or not at all.
struct YOXResponse : Model<YOXResponse> {
    static constexpr std::string_view modelName = "YOXResponse";

    std::string thoughts{};
    YOXAPIContext context{};
    std::optional<Number> cost;
    std::optional<Number> time;
    // usage has no declared structure here. It stays a JsonValue, while cost and time are held as
    // Number.
    std::optional<JsonValue> usage;
    std::optional<std::vector<Message>> messages;

    static constexpr auto fields()
    {
        using S = YOXResponse;
        return std::tuple{
            requiredField("thoughts", &S::thoughts),
            requiredField("context", &S::context),
            optionalField("cost", &S::cost),
            optionalField("time", &S::time),
            optionalField("usage", &S::usage),
            optionalField("messages", &S::messages),
        };
    }
};

} // namespace tandrel::api

// Every model declared in this file has one macro line here, in declaration order. A model added
// above gets a matching line.
TANDREL_API_EXTERN_MODEL(YOXCurrentState)
TANDREL_API_EXTERN_MODEL(YOXRequest)
TANDREL_API_EXTERN_MODEL(Message)
TANDREL_API_EXTERN_MODEL(YOXAPIContextOperationsInner)
TANDREL_API_EXTERN_MODEL(YOXAPIContext)
TANDREL_API_EXTERN_MODEL(YOXResponse)
