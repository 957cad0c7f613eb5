/*
 * Checks FileOutput, an spdlog sink that writes messages to a file with colour escape codes
 * removed, appends to what is already there, rotates by size into numbered files and creates them
 * readable by the owner only. readFile and modeOf read back the content and the permission bits.
 */
#include "core/log/FileOutput.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <spdlog/logger.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tandrel {
namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

unsigned modeOf(const std::string& path)
{
    struct stat info {};
    // A failed stat gives 0, which no expected mode matches.
    if (::stat(path.c_str(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

TEST(FileOutputTest, StripAnsiCodes)
{
    struct Case {
        std::string in;
        std::string out;
    };
    // Only ESC '[' followed by digits or semicolons and a final letter is removed; other escapes,
    // unfinished or spaced sequences and stray bytes stay as written.
    const std::vector<Case> cases = {
        {"\x1B[38;5;196m[E]\x1B[0m TIME: x", "[E] TIME: x"},
        {"plain", "plain"},
        {"\x1B[1;2;3Hmove", "move"},
        {"\x1B[mreset", "reset"},
        {"not \x1B(B a sequence", "not \x1B(B a sequence"},
        {"unterminated \x1B[12", "unterminated \x1B[12"},
        {"digit then space \x1B[1 m", "digit then space \x1B[1 m"},
        {"bad utf8 \xFF\x1B[0m\xFE", "bad utf8 \xFF\xFE"},
        {"line\n\x1B[0mnext", "line\nnext"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileOutput::stripAnsiCodes(c.in), c.out);
}

TEST(FileOutputTest, RotatesBySizeKeepingThreeOwnerOnlyFiles)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/app.log";
    auto output = std::make_shared<FileOutput>(path, 1000);
    spdlog::logger logger("test", output);
    // Each message is at least 100 bytes with its newline, so 60 of them fill more than the three
    // 1000-byte files kept and force rotation past the limit.
    const std::string line(99, 'x');
    for (int i = 0; i < 60; ++i)
        logger.info(spdlog::string_view_t(line.data(), line.size()));

    const std::string dirPath = dir.path().toStdString();
    // Rotated files carry their index before the extension.
    for (const char* name : {"/app.log", "/app.1.log", "/app.2.log"}) {
        SCOPED_TRACE(name);
        const auto file = dirPath + name;
        ASSERT_TRUE(std::filesystem::exists(file));
        EXPECT_LE(std::filesystem::file_size(file), 1000u);
        EXPECT_EQ(modeOf(file), 0600u);
    }
    // No fourth file is kept.
    EXPECT_FALSE(std::filesystem::exists(dirPath + "/app.3.log"));
}

TEST(FileOutputTest, AppendsToAnExistingFile)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/app.log";
    // Existing content must survive, since the sink appends.
    std::ofstream(path) << "earlier\n";
    {
        auto output = std::make_shared<FileOutput>(path);
        spdlog::logger logger("test", output);
        // Only the message and a newline reach the file, with its colour codes stripped.
        logger.info("\x1B[38;5;12mlater\x1B[0m");
    }
    // Leaving the block destroyed the logger and sink before the file is read.
    EXPECT_EQ(readFile(path), "earlier\nlater\n");
}

TEST(FileOutputTest, OpeningAnUnusablePathRaises)
{
    QTemporaryDir dir;
    // A folder where the file should be.
    EXPECT_ANY_THROW(FileOutput(dir.path().toStdString()));
}

} // namespace
} // namespace tandrel
