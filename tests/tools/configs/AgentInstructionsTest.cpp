// Where an agent's instructions come from: the user's file when it can be used as it stands,
// otherwise the built-in text with one log line saying why.

#include "tools/configs/AgentInstructions.h"

#include "ConfigTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>

namespace tandrel::test {
namespace {

using tools::AgentInstructionsSource;
using tools::loadAgentInstructions;

// Every case loads the track agent's file under the "TrackAgent" label.
const std::string fileName = "TrackAgentInstructions.txt";
// The text expected whenever the user's file is missing or rejected.
const std::string builtIn = "Built-in track text";
// 256 × 1024 = 262144 bytes, the number the "one byte over the cap" row expects in its message
// when the loader's cap is left unset.
constexpr std::size_t cap = 256 * 1024;

struct LoaderCase {
    const char* name;
    ScopedHome::Mode home;
    // Prepares the instruction file (or not) in the home's instruction folder.
    std::function<void(const ScopedHome&)> prepare;
    // Nothing: the built-in text.
    std::optional<std::string> instructions;
    // The only log line of the loading: its level and its message given the file's path.
    char level;
    std::function<std::string(const std::string& path)> message;
};

// Keeps only the lines that mention "TrackAgent instructions", so log lines from other code in the
// same capture are not counted.
std::vector<std::string> loaderLines(const std::string& logText, char level)
{
    std::vector<std::string> lines;
    for (auto& message : logMessages(logText, level))
        if (message.find("TrackAgent instructions") != std::string::npos)
            lines.push_back(message);
    return lines;
}

TEST(AgentInstructionsTest, UsesTheUserFileOnlyWhenItCanBeUsedAsItStands)
{
    // Used with level 0; its empty text is built but never compared, since level 0 matches neither
    // the info nor the error check.
    const auto noLine = [](const std::string&) { return std::string(); };
    const auto notFound = [](const std::string& path) {
        return "TrackAgent instructions file not found at " + path + ".";
    };
    // A reason ending in a space gets the file's path appended; for example "not UTF-8 text: "
    // becomes "Failed to load TrackAgent instructions: not UTF-8 text: " followed by the path,
    // while "HOME is not set" stays without one.
    const auto failed = [](std::string reason) {
        return [reason](const std::string& path) {
            return "Failed to load TrackAgent instructions: " + reason + (reason.back() == ' ' ? path : "");
        };
    };
    const auto file = [](std::string bytes) {
        return [bytes](const ScopedHome& home) { home.writeInstructions(fileName, bytes); };
    };
    // Multi-byte characters, a CRLF and trailing spaces must all come back unchanged, so the
    // loader neither trims nor converts line ends.
    const std::string unicode = "Réponds en “deux” mots ≥ 0.85 →\r\n  with trailing space \n";
    // Exactly cap bytes, which must still be accepted; one more byte is rejected.
    const std::string atCap(cap, 'a');

    const std::vector<LoaderCase> cases{
        {"HOME unset", ScopedHome::Mode::unset, nullptr, std::nullopt, 'E', failed("HOME is not set")},
        {"HOME empty", ScopedHome::Mode::empty, nullptr, std::nullopt, 'E', failed("HOME is not set")},
        {"no folder", ScopedHome::Mode::temporaryFolder, nullptr, std::nullopt, 'I', notFound},
        {"folder without the file", ScopedHome::Mode::temporaryFolder,
         [](const ScopedHome& home) { home.writeInstructions("SoundAgentInstructions.txt", "other agent"); },
         std::nullopt, 'I', notFound},
        {"empty file", ScopedHome::Mode::temporaryFolder, file(""), std::string(), 0, noLine},
        {"valid UTF-8 kept byte for byte", ScopedHome::Mode::temporaryFolder, file(unicode), unicode, 0, noLine},
        {"exactly at the cap", ScopedHome::Mode::temporaryFolder, file(atCap), atCap, 0, noLine},
        {"one byte over the cap", ScopedHome::Mode::temporaryFolder, file(atCap + "b"), std::nullopt, 'E',
         failed("file is larger than 262144 bytes: ")},
        {"invalid byte", ScopedHome::Mode::temporaryFolder, file("abc\xff"), std::nullopt, 'E',
         failed("not UTF-8 text: ")},
        {"overlong form", ScopedHome::Mode::temporaryFolder, file("a\xc0\xaf"), std::nullopt, 'E',
         failed("not UTF-8 text: ")},
        {"surrogate", ScopedHome::Mode::temporaryFolder, file("a\xed\xa0\x80"), std::nullopt, 'E',
         failed("not UTF-8 text: ")},
        {"cut off at the end", ScopedHome::Mode::temporaryFolder, file("done \xe2\x80"), std::nullopt, 'E',
         failed("not UTF-8 text: ")},
        {"a directory", ScopedHome::Mode::temporaryFolder,
         [](const ScopedHome& home) { std::filesystem::create_directories(home.instructionsFolder() + fileName); },
         std::nullopt, 'E', failed("not a regular file: ")},
        {"a FIFO", ScopedHome::Mode::temporaryFolder,
         [](const ScopedHome& home) { ASSERT_EQ(::mkfifo((home.instructionsFolder() + fileName).c_str(), 0600), 0); },
         std::nullopt, 'E', failed("not a regular file: ")},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh home for each case, restored when it goes out of scope at the end of the
        // iteration.
        ScopedHome home(c.home);
        if (c.prepare)
            c.prepare(home);
        // Built without creating the folder, so the "no folder" case keeps it absent.
        const auto path = home.instructionsFolder(false) + fileName;
        LogCapture log;

        const auto instructions = loadAgentInstructions(AgentInstructionsSource{fileName, "TrackAgent", builtIn});

        EXPECT_EQ(instructions, c.instructions.value_or(builtIn));
        const auto infoLines = loaderLines(log.text(), 'I');
        const auto errorLines = loaderLines(log.text(), 'E');
        const std::vector<std::string> none;
        const std::vector<std::string> expected{c.message(path)};
        // Exactly one line at the expected level and none at the other level; level 0 expects none
        // at both.
        EXPECT_EQ(infoLines, c.level == 'I' ? expected : none);
        EXPECT_EQ(errorLines, c.level == 'E' ? expected : none);
    }
}

TEST(AgentInstructionsTest, CapIsASetting)
{
    ScopedHome home;
    home.writeInstructions(fileName, "12345");
    LogCapture log;

    // A five-byte file is rejected at a cap of 4 and accepted at a cap of 5, so a file exactly at
    // the cap passes.
    EXPECT_EQ(loadAgentInstructions({fileName, "TrackAgent", builtIn}, {.maxFileBytes = 4}), builtIn);
    EXPECT_EQ(loadAgentInstructions({fileName, "TrackAgent", builtIn}, {.maxFileBytes = 5}), "12345");
    EXPECT_EQ(loaderLines(log.text(), 'E'),
              std::vector<std::string>{"Failed to load TrackAgent instructions: file is larger than 4 bytes: "
                                       + home.instructionsFolder(false) + fileName});
}

TEST(AgentInstructionsTest, FolderFollowsHome)
{
    {
        ScopedHome home(ScopedHome::Mode::unset);
        // With HOME unset there is no folder at all: the path is empty rather than relative.
        EXPECT_EQ(tools::agentInstructionsFolder(), "");
    }
    ScopedHome home;
    EXPECT_EQ(tools::agentInstructionsFolder(), home.instructionsFolder(false));
}

} // namespace
} // namespace tandrel::test
