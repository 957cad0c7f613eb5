#include "core/crash/CrashFile.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tandrel;

namespace {

const std::string kId = "0123456789abcdef0123456789abcdef";
const std::string kHead = "TANDREL-CRASH 1\nid " + kId + "\ntime 1700000000123\nscope {\"release\":\"tandrel@1\"}\n";

std::string readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

struct ParseCase {
    const char* name;
    std::string bytes;
    bool reads;
};

void PrintTo(const ParseCase& c, std::ostream* out)
{
    *out << c.name;
}

class CrashFileParse : public ::testing::TestWithParam<ParseCase> {};

} // namespace

TEST_P(CrashFileParse, ReadsOnlyWholeCrashFiles)
{
    EXPECT_EQ(parseCrashFile(GetParam().bytes).has_value(), GetParam().reads);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CrashFileParse,
    ::testing::Values(
        ParseCase{"whole", kHead + "mechanism signal\ntype SIGBUS\nvalue Bus error\nframe 0x10\n", true},
        ParseCase{"noFinalNewline", kHead + "type SIGBUS", true},
        ParseCase{"empty", "", false},
        ParseCase{"magicOnly", "TANDREL-CRASH 1\n", false},
        ParseCase{"magicWithoutNewline", "TANDREL-CRASH 1", false},
        ParseCase{"otherVersion", "TANDREL-CRASH 2\nid " + kId + "\nscope {}\ntype SIGBUS\n", false},
        ParseCase{"cutBeforeType", kHead + "mechanism signal\nty", false},
        ParseCase{"shortId", "TANDREL-CRASH 1\nid 0123\nscope {}\ntype SIGBUS\n", false},
        ParseCase{"upperCaseId", "TANDREL-CRASH 1\nid " + std::string(32, 'A') + "\nscope {}\ntype SIGBUS\n", false},
        ParseCase{"scopeNoObject", "TANDREL-CRASH 1\nid " + kId + "\nscope [1]\ntype SIGBUS\n", false},
        ParseCase{"scopeNoJson", "TANDREL-CRASH 1\nid " + kId + "\nscope {\"release\":\ntype SIGBUS\n", false},
        ParseCase{"nulInside", kHead + std::string("type SIG\0BUS\n", 13), true},
        // The time must be one an RFC 3339 text can give: found by the fuzz target.
        ParseCase{"lastTimeOfYear9999", "TANDREL-CRASH 1\nid " + kId + "\ntime 253402300799999\nscope {}\ntype SIGBUS\n", true},
        ParseCase{"timePastYear9999", "TANDREL-CRASH 1\nid " + kId + "\ntime 253402300800000\nscope {}\ntype SIGBUS\n", false},
        ParseCase{"timeOverflowing", "TANDREL-CRASH 1\nid " + kId + "\ntime 17972828484677777777777\nscope {}\ntype SIGBUS\n", false},
        ParseCase{"negativeTime", "TANDREL-CRASH 1\nid " + kId + "\ntime -1\nscope {}\ntype SIGBUS\n", false},
        ParseCase{"timeWithJunk", "TANDREL-CRASH 1\nid " + kId + "\ntime 12x\nscope {}\ntype SIGBUS\n", false},
        ParseCase{"noTime", "TANDREL-CRASH 1\nid " + kId + "\nscope {}\ntype SIGBUS\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CrashFile, TheLatestTimeGivesAnRfc3339Timestamp)
{
    const auto crash = parseCrashFile("TANDREL-CRASH 1\nid " + kId + "\ntime 253402300799999\nscope {}\ntype SIGBUS\n");
    ASSERT_TRUE(crash);
    const Json event = makeEvent(crash->eventId, crash->unixMillis, "fatal", crash->scope, crash->exception);
    EXPECT_EQ(event["timestamp"], "9999-12-31T23:59:59.999Z");
}

TEST(CrashFile, ReadsTheLinesOfAFile)
{
    const auto crash = parseCrashFile(kHead + "mechanism signal\ntype SIGSEGV\nvalue Segmentation fault\n"
                                              "frame 0x2a\nframe 0x10 main\nunknown line\n");
    ASSERT_TRUE(crash);
    EXPECT_EQ(crash->eventId, kId);
    EXPECT_EQ(crash->unixMillis, 1700000000123);
    EXPECT_EQ(crash->scope.release, "tandrel@1");
    EXPECT_FALSE(crash->scope.user.id);
    EXPECT_EQ(crash->exception.mechanism, "signal");
    EXPECT_EQ(crash->exception.type, "SIGSEGV");
    EXPECT_EQ(crash->exception.value, "Segmentation fault");
    EXPECT_FALSE(crash->exception.handled);
    ASSERT_EQ(crash->exception.frames.size(), 2u);
    EXPECT_EQ(crash->exception.frames[0].address, 0x2au);
    EXPECT_EQ(crash->exception.frames[0].function, "");
    EXPECT_EQ(crash->exception.frames[1].address, 0x10u);
    EXPECT_EQ(crash->exception.frames[1].function, "main");
}

TEST(CrashFile, WhatTheWriterWritesReadsBack)
{
    QTemporaryDir pending;
    CrashEventScope scope;
    scope.release = "tandrel@2";
    scope.environment = "test";
    scope.serverName = "host";
    scope.user = {std::string("uid-9"), std::string("ada@example.com")};
    armCrashFile(pending.path().toStdString(), scope);
    CrashException exception;
    exception.type = "tandrel::StateError";
    exception.value = "two\nlines";
    exception.frames = {{0x1234, "inner()", "", std::nullopt}, {0xabc, "outer()", "", std::nullopt}};
    writeTerminateCrashFile(exception);
    disarmCrashFile();

    const auto files = QDir(pending.path()).entryList({QStringLiteral("*.crash")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const auto crash = parseCrashFile(readAll(pending.filePath(files.front())));
    ASSERT_TRUE(crash);
    EXPECT_EQ(files.front().toStdString(), crash->eventId + ".crash");
    EXPECT_EQ(crash->scope.release, "tandrel@2");
    EXPECT_EQ(crash->scope.environment, "test");
    EXPECT_EQ(crash->scope.serverName, "host");
    EXPECT_EQ(crash->scope.user.id, "uid-9");
    EXPECT_EQ(crash->scope.user.email, "ada@example.com");
    EXPECT_EQ(crash->exception.mechanism, "terminate");
    EXPECT_EQ(crash->exception.type, "tandrel::StateError");
    EXPECT_EQ(crash->exception.value, "two lines"); // one line a field
    ASSERT_EQ(crash->exception.frames.size(), 2u);
    EXPECT_EQ(crash->exception.frames[0].address, 0x1234u);
    EXPECT_EQ(crash->exception.frames[0].function, "inner()");
    EXPECT_EQ(crash->exception.frames[1].function, "outer()");
}

// A file a dying process wrote in an earlier version must still read.
TEST(CrashFile, AFileFromTheDyingProcessReads)
{
    const std::string bytes =
        readAll(QString::fromStdString(test::sourceDir()) + "/tests/core/crash/fixtures/terminate.crash");
    ASSERT_FALSE(bytes.empty());
    const auto crash = parseCrashFile(bytes);
    ASSERT_TRUE(crash);
    EXPECT_EQ(crash->exception.type, "tandrel::StateError");
    EXPECT_EQ(crash->exception.value, "worker gave up");
    EXPECT_EQ(crash->scope.release, "tandrel@child");
    EXPECT_FALSE(crash->exception.frames.empty());
}

// A crash service files an ELF image under its build id read as a little-endian UUID (the
// protocol's own example), and finds the image by the line the dying process wrote.
TEST(LoadedImages, ImageLinesReadBackAndBuildIdsBecomeDebugIds)
{
    EXPECT_EQ(debugIdFromCodeId("68220ae2c65d65c1b6aaa12fa6765a6ec2f5f434"), "e20a2268-5dc6-c165-b6aa-a12fa6765a6e");

    const auto image = parseImageLine("0x7f5140527000 0x16000 0x0 68220ae2c65d65c1b6aaa12fa6765a6ec2f5f434 /lib/libgcc_s.so.1");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->imageAddr, 0x7f5140527000u);
    EXPECT_EQ(image->imageSize, 0x16000u);
    EXPECT_EQ(image->codeId, "68220ae2c65d65c1b6aaa12fa6765a6ec2f5f434");
    EXPECT_EQ(image->codeFile, "/lib/libgcc_s.so.1");
    EXPECT_EQ(parseImageLine("0x1000 0x10 0x0 - linux-vdso.so.1")->codeId, "");
    for (const char* broken : {"", "0x1000 0x10 0x0 -", "1000 0x10 0x0 - a", "0x1000 0x10 0x0 XYZ a", "0x1000 0x1z 0x0 - a"})
        EXPECT_FALSE(parseImageLine(broken)) << broken;

    // This process's own list: the program first, with its build id, covering this function.
    const auto images = loadedImages();
    ASSERT_FALSE(images.empty());
    EXPECT_EQ(images.front().codeFile, QCoreApplication::applicationFilePath().toStdString());
    EXPECT_FALSE(images.front().codeId.empty());
    const auto here = reinterpret_cast<std::uintptr_t>(&debugIdFromCodeId);
    bool covered = false;
    for (const auto& loaded : images)
        covered = covered || (here >= loaded.imageAddr && here < loaded.imageAddr + loaded.imageSize);
    EXPECT_TRUE(covered);
}
