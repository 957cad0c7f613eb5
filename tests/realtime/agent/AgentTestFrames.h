/*
 * Builds the JSON frames a realtime service sends, so agent tests can feed them to an agent or
 * compare against them. usage, functionCall and message return Json values that go into the output
 * array of responseDone. The string builders serialise a whole event with dump(). An optional
 * argument left empty drops its key, so tests can cover frames that lack an id or arguments.
 * typesOf works the other way and reads back the type of each client event a transport sent.
 */
#pragma once

#include "core/json/Json.h"

#include <optional>
#include <string>
#include <vector>

// Server frames as the service writes them, for the agent's tests.
namespace tandrel::realtime::test::frames {

inline Json usage()
{
    // Fixed counts where total 30 is input 20 plus output 10; tests check total_tokens against 30
    // and totalTokens against 30.
    return Json{{"total_tokens", 30}, {"input_tokens", 20}, {"output_tokens", 10}};
}

// The item id is built from the call id, so "call_1" gives "item_call_1". Passing std::nullopt for
// arguments leaves the key out altogether, instead of falling back to the "{}" default.
inline Json functionCall(const std::string& callId, const std::string& name,
                         std::optional<std::string> arguments = std::string("{}"))
{
    Json item{{"id", "item_" + callId}, {"type", "function_call"}, {"status", "completed"},
              {"call_id", callId}, {"name", name}};
    if (arguments)
        item["arguments"] = *arguments;
    return item;
}

// An assistant message: spoken (an audio part with the transcript) or written.
inline Json message(const std::optional<std::string>& transcript, const std::string& text = "Done.")
{
    // With a transcript the text argument is ignored. message("Hi") gives one audio part with
    // transcript "Hi", while message(std::nullopt) gives one text part reading "Done.".
    const Json part = transcript ? Json{{"type", "audio"}, {"transcript", *transcript}}
                                 : Json{{"type", "text"}, {"text", text}};
    return Json{{"id", "item_msg"}, {"type", "message"}, {"role", "assistant"}, {"content", Json::array({part})}};
}

// With withUsage false the response carries no usage key, which tests use to check that nothing is
// recorded.
inline std::string responseDone(Json output, bool withUsage = true, const std::string& id = "resp_1")
{
    Json response{{"id", id}, {"object", "realtime.response"}, {"status", "completed"}, {"output", std::move(output)}};
    if (withUsage)
        response["usage"] = usage();
    return Json{{"event_id", "ev_done"}, {"type", "response.done"}, {"response", std::move(response)}}.dump();
}

// std::nullopt leaves the session without an id key, which is the case where the agent has no id
// to take.
inline std::string sessionCreated(const std::optional<std::string>& id)
{
    Json session{{"object", "realtime.session"}};
    if (id)
        session["id"] = *id;
    return Json{{"type", "session.created"}, {"session", session}}.dump();
}

inline std::string sessionUpdated()
{
    return Json{{"type", "session.updated"}, {"session", {{"id", "sess_1"}, {"instructions", "Answer briefly."}}}}.dump();
}

// The role defaults to assistant, and std::nullopt leaves the item without an id key.
inline std::string itemCreated(const std::optional<std::string>& id, const std::string& role = "assistant")
{
    Json item{{"type", "message"}, {"role", role}};
    if (id)
        item["id"] = *id;
    return Json{{"type", "conversation.item.created"}, {"item", item}}.dump();
}

// Gives one entry per sent text, in order. When a text does not parse, is not an object, or has no
// string "type", the entry is "?". For example {"type":1} maps to "?".
inline std::vector<std::string> typesOf(const std::vector<std::string>& sent)
{
    std::vector<std::string> types;
    for (const auto& text : sent) {
        const auto event = json::tryParse(text);
        types.push_back(event && event->is_object() && event->contains("type") && (*event)["type"].is_string()
                            ? (*event)["type"].get<std::string>()
                            : std::string("?"));
    }
    return types;
}

} // namespace tandrel::realtime::test::frames
