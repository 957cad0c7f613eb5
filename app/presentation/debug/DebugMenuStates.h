/*
 * Defines the plain states and effect types of the two debug menu holders, the JSON codecs the
 * tester's records need, and hashes that run through JSON. Each state lists its fields in
 * jsonFields for recordToJson, and the defaulted equality compares every member.
 */
#pragma once

#include "core/debug/AgentTester.h"
#include "core/json/JsonCodec.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tandrel {

// The tester's records are only held by the debug state; written, never read back.
template <>
struct JsonCodec<AgentTestFlow> {
    // Writes an empty object, so a flow's contents never appear in the JSON or in the hash below.
    static Json write(const AgentTestFlow&) { return Json::object(); }
};
template <>
struct JsonCodec<AgentTestFlowResults> {
    static Json write(const AgentTestFlowResults&) { return Json::object(); }
};
template <>
struct JsonCodec<AgentTestStats> {
    // Stats are the one record written with content, through its own toJson.
    static Json write(const AgentTestStats& stats) { return stats.toJson(); }
};

struct DebugMenuAgentTesterState {
    std::optional<AgentTestFlow> testFlow;
    std::optional<AgentTestStats> stats;
    std::vector<AgentTestFlowResults> flowResults;
    bool isLoading = false;
    bool isTestInProgress = false;
    std::optional<std::string> error;

    // Names and member pointers that recordToJson walks; a member added to the struct but not here
    // is left out of the JSON and the hash.
    static constexpr auto jsonFields()
    {
        using S = DebugMenuAgentTesterState;
        return std::tuple{field("testFlow", &S::testFlow),       field("stats", &S::stats),
                          field("flowResults", &S::flowResults), field("isLoading", &S::isLoading),
                          field("isTestInProgress", &S::isTestInProgress), field("error", &S::error)};
    }
    bool operator==(const DebugMenuAgentTesterState&) const = default;
};

inline constexpr int kDebugServerDefaultPort = 3000;

struct DebugMenuServerSettingsState {
    int serverPort = kDebugServerDefaultPort;
    std::optional<std::string> serverPortError;
    // Plain http on the loopback address: the server only ever listens on this machine.
    std::string serverUri = "http://127.0.0.1:" + std::to_string(kDebugServerDefaultPort);
    bool isRunning = false;
    std::string apiKey;
    std::optional<std::string> error;

    static constexpr auto jsonFields()
    {
        using S = DebugMenuServerSettingsState;
        return std::tuple{field("serverPort", &S::serverPort), field("serverPortError", &S::serverPortError),
                          field("serverUri", &S::serverUri),   field("isRunning", &S::isRunning),
                          field("apiKey", &S::apiKey),         field("error", &S::error)};
    }
    bool operator==(const DebugMenuServerSettingsState&) const = default;
};

// The two holders publish no effect yet: the types exist for the menu to come.
struct DebugMenuAgentTesterEffect {
    bool operator==(const DebugMenuAgentTesterEffect&) const = default;
};
struct DebugMenuServerSettingsEffect {
    bool operator==(const DebugMenuServerSettingsEffect&) const = default;
};

// "DebugMenuAgentTesterState(testFlow: null, stats: null, flowResults: [], ...)"
std::string toString(const DebugMenuAgentTesterState& state);
// "DebugMenuServerSettingsState(serverPort: 3000, ...)"; a set API key shows as "***".
std::string toString(const DebugMenuServerSettingsState& state);

} // namespace tandrel

// Hashes the compact JSON text (indent -1); invalid UTF-8 in strings is replaced instead of
// throwing. Equal states give equal text, so this agrees with ==; states differing only inside
// testFlow or the flowResults entries hash alike, since those write empty objects.
template <>
struct std::hash<tandrel::DebugMenuAgentTesterState> {
    std::size_t operator()(const tandrel::DebugMenuAgentTesterState& state) const
    {
        return std::hash<std::string>{}(tandrel::recordToJson(state).dump(-1, ' ', false, tandrel::Json::error_handler_t::replace));
    }
};

template <>
struct std::hash<tandrel::DebugMenuServerSettingsState> {
    std::size_t operator()(const tandrel::DebugMenuServerSettingsState& state) const
    {
        // Same scheme; the API key is part of the hashed text.
        return std::hash<std::string>{}(tandrel::recordToJson(state).dump(-1, ' ', false, tandrel::Json::error_handler_t::replace));
    }
};
