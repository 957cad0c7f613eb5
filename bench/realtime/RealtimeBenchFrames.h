/*
 * Builds the JSON text of the realtime server frames that the decode benchmarks feed to the
 * decoder. There are three kinds: a small transcript delta made by joining strings, a
 * response.done assembled as a Json tree and dumped, and a session.updated padded with tool
 * schemas until it reaches a requested size. The functions share no state, and each call builds
 * its frame from scratch.
 */
#pragma once

#include "core/json/Json.h"

#include <cstddef>
#include <string>

// The frames a conversation sees, for the realtime benchmarks: many small deltas, a response.done
// of about 2 KB per turn and, now and then, a session.updated of about 100 KB (instructions and
// tool schemas).

namespace tandrel::bench {

using tandrel::Json;

inline std::string deltaFrame(int i)
{
    // The index goes into both event_id and the end of the delta text, so frames with different
    // indexes differ in two places; for example, i = 7 gives "event_7" and "Sure, setting7". Plain
    // concatenation stays valid JSON here because an integer needs no escaping.
    return R"({"event_id":"event_)" + std::to_string(i)
           + R"(","type":"response.audio_transcript.delta","response_id":"resp_001","item_id":"item_002","output_index":0,"content_index":0,"delta":"Sure, setting)"
           + std::to_string(i) + R"("})";
}

inline std::string responseDoneFrame()
{
    Json output = Json::array();
    // Four function_call items, call_0 to call_3, that share one arguments value. That value is
    // itself JSON held as a string, so its quotes are escaped when the frame is dumped.
    for (int i = 0; i < 4; ++i)
        output.push_back({{"id", "item_" + std::to_string(i)},
                          {"object", "realtime.item"},
                          {"type", "function_call"},
                          {"status", "completed"},
                          {"call_id", "call_" + std::to_string(i)},
                          {"name", "setTrackVolume"},
                          {"arguments", R"({"trackName":"Lead Vocal","volume":-6.5,"relative":false,"fade":"none"})"}});
    // The 400-character transcript supplies a large share of the frame's roughly 2 KB.
    output.push_back({{"id", "item_9"},
                      {"object", "realtime.item"},
                      {"type", "message"},
                      {"status", "completed"},
                      {"role", "assistant"},
                      {"content", Json::array({{{"type", "audio"}, {"transcript", std::string(400, 'w')}}})}});
    // One details object serves as both input_token_details and output_token_details.
    const Json details = {{"cached_tokens", 1024},
                          {"text_tokens", 900},
                          {"audio_tokens", 300},
                          {"cached_tokens_details", {{"text_tokens", 1000}, {"audio_tokens", 24}}}};
    const Json frame = {{"event_id", "event_done"},
                        {"type", "response.done"},
                        {"response",
                         {{"id", "resp_001"},
                          {"object", "realtime.response"},
                          {"status", "completed"},
                          {"output", output},
                          {"usage",
                           {{"total_tokens", 1500},
                            {"input_tokens", 1200},
                            {"output_tokens", 300},
                            {"input_token_details", details},
                            {"output_token_details", details}}}}}};
    return frame.dump();
}

inline std::string sessionUpdatedFrame(std::size_t targetBytes)
{
    Json tools = Json::array();
    // The 20,000-character instructions set the frame's starting size before any tool is added.
    Json session = {{"id", "sess_001"},
                    {"object", "realtime.session"},
                    {"model", "gpt-realtime"},
                    {"modalities", {"text"}},
                    {"instructions", std::string(20000, 'i')},
                    {"voice", "alloy"},
                    {"turn_detection", {{"type", "semantic_vad"}, {"eagerness", "auto"}}},
                    {"tool_choice", "auto"},
                    {"temperature", 0.8},
                    {"max_response_output_tokens", "inf"}};
    // Re-dumps both trees on every pass and stops at the first tool that brings their combined
    // size to targetBytes or more. If targetBytes is at most the size of the bare session, no tool
    // is added and tools stays an empty array. The finished frame is a little larger than this
    // sum, because of the "tools" key and the event envelope.
    for (int i = 0; session.dump().size() + tools.dump().size() < targetBytes; ++i) {
        Json properties = Json::object();
        // Eight arguments per tool: even-numbered ones are strings and odd-numbered ones are
        // numbers, and each has a three-value enum.
        for (int p = 0; p < 8; ++p)
            properties["argument" + std::to_string(p)] = {
                {"type", p % 2 ? "number" : "string"},
                {"description", "What the argument " + std::to_string(p) + " of this tool sets in the session"},
                {"enum", Json::array({"first", "second", "third"})}};
        tools.push_back({{"type", "function"},
                         {"name", "tool" + std::to_string(i)},
                         {"description", "Runs one operation on the open session and reports what it did."},
                         {"parameters", {{"type", "object"}, {"properties", properties}, {"required", {"argument0"}}}}});
    }
    // Tools are attached only after the loop, so the loop condition can measure the session and
    // the tools separately.
    session["tools"] = tools;
    return Json({{"event_id", "event_session"}, {"type", "session.updated"}, {"session", session}}).dump();
}

} // namespace tandrel::bench
