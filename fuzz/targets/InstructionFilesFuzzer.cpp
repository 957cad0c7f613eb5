// An agent's instruction file as the user may leave it: the input is the file. What is loaded is
// either the file, unchanged, when it is UTF-8 text within the cap, or the built-in text; what
// goes to the model is always valid UTF-8.

#include "FuzzSupport.h"

#include "core/text/Utf8.h"
#include "tools/configs/AgentInstructions.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace tandrel;
using fuzz::require;

namespace {

const tools::AgentInstructionsSource source{"FuzzAgent.md", "FuzzAgent", "Built-in instructions."};
// Small enough that inputs reach past it.
const tools::AgentInstructionsSettings settings{.maxFileBytes = 64 * 1024};
std::string file;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string home = fuzz::startQt();
    setenv("HOME", home.c_str(), 1);
    std::filesystem::create_directories(tools::agentInstructionsFolder());
    file = tools::agentInstructionsFolder() + source.fileName;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzz::textOf(data, size);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const std::string loaded = tools::loadAgentInstructions(source, settings);
    require(loaded == text || loaded == source.builtInText, "the instructions are neither the file nor the built-in text",
            loaded.substr(0, 200));
    require(isValidUtf8(loaded), "instructions that are not UTF-8 were loaded", loaded.substr(0, 200));
    if (size <= settings.maxFileBytes && isValidUtf8(text))
        require(loaded == text, "a usable file was not loaded", text.substr(0, 200));
    return 0;
}
