#pragma once

#include <cstddef>
#include <string>

namespace tandrel::tools {

// Where one agent's instructions come from: a file the user may place under
// ~/Documents/Tandrel/AgentInstructions/, else the text built into the application.
struct AgentInstructionsSource {
    std::string fileName;
    // Begins the two log lines of the loading ("TrackAgent", "Navigation agent", ...).
    std::string logLabel;
    std::string builtInText;
};

struct AgentInstructionsSettings {
    // A larger file is not taken: instructions are sent to the model with every session update.
    std::size_t maxFileBytes = 256 * 1024;
};

// The folder the user's instruction files are read from; empty when HOME is unset or empty, so
// no file is ever looked up at the root of the file system.
std::string agentInstructionsFolder();

// The file's whole text, unchanged, when it is a regular UTF-8 file no larger than the cap (an
// empty file gives empty instructions); otherwise the built-in text, with an info line when there
// is no file and an error line when there is one that cannot be used. Never throws.
std::string loadAgentInstructions(const AgentInstructionsSource& source,
                                  const AgentInstructionsSettings& settings = {});

} // namespace tandrel::tools
