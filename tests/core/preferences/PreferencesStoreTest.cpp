/*
 * Tests PreferencesStore, which keeps string preferences as members of one JSON object in a file
 * inside a folder. Each test prepares that file in a temporary folder, opens a store, sets or
 * removes values, and then opens a fresh store over the same folder to see what reached disk. A
 * file that cannot be read, or is not a regular file, counts as empty and is moved aside under
 * ".unread" names on the first write. The file system kinds and the move-aside hook stand in for
 * other file systems and for racing processes. Further tests cover members of other kinds, the
 * size bound from JsonBounds, failures raised as StateError, and the default folder taken from
 * AppPaths.
 */
#include "core/preferences/PreferencesStore.h"

#include "core/errors/AppError.h"
#include "core/json/Json.h"
#include "core/paths/AppPaths.h"
#include "core/paths/FileSystemKinds.h"
#include "core/paths/MoveAside.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tandrel {
namespace {

// WriteOnly truncates any earlier content. An ASSERT only returns from this helper.
void writeFile(const std::string& path, const std::string& text)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

QByteArray fileBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    // A marker in place of an empty result means a missing file never matches expected empty
    // bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Pipes too, by name.
std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    // Sorted by name so that whole lists compare stably.
    for (const QString& name : QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::System, QDir::Name))
        names.push_back(name.toStdString());
    return names;
}

TEST(PreferencesStore, ValuesSurviveANewStoreOverTheSameFolder)
{
    QTemporaryDir dir;
    // The store has to create this chain of folders itself on its first write.
    const std::string folder = dir.path().toStdString() + "/not/yet/made";
    {
        // The scope ends this store before the reopen, so the second store sees only what reached
        // the file.
        PreferencesStore store(folder);
        EXPECT_EQ(store.getString("inputDevice"), std::nullopt);
        store.setString("inputDevice", "usb-mic");
        // Spaces, quotes and a non-ASCII letter must survive escaping and read back unchanged.
        store.setString("sessionLocationPath", "/Users/ana/Sessions/ \"quoted\" é");
        store.setString("outputDevice", "first");
        store.setString("outputDevice", "second");
        store.setString("gone", "x");
        store.remove("gone");
        // Removing a key that was never set must be harmless.
        store.remove("never there");
    }
    PreferencesStore reopened(folder);
    EXPECT_EQ(reopened.getString("inputDevice"), "usb-mic");
    EXPECT_EQ(reopened.getString("sessionLocationPath"), "/Users/ana/Sessions/ \"quoted\" é");
    EXPECT_EQ(reopened.getString("outputDevice"), "second");
    EXPECT_EQ(reopened.getString("gone"), std::nullopt);
    // Nothing of the temporary file is left beside the real one.
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files), QStringList{PreferencesStore::fileName});
}

TEST(PreferencesStore, AnUnreadableFileCountsAsEmptyAndIsReplacedOnTheNextWrite)
{
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> kept; // the value of "b" read back
    };
    // Only a JSON object within the bound yields values. In the mixed object only "b" is a string,
    // so "a" (a number) reads as absent.
    const std::vector<Case> cases = {
        {"not JSON", "{\"b\": \"x\"", std::nullopt},
        {"empty file", "", std::nullopt},
        {"a list", "[\"b\", \"x\"]", std::nullopt},
        {"a text", "\"b\"", std::nullopt},
        {"invalid UTF-8", "{\"b\": \"\xff\xfe\"}", std::nullopt},
        {"members of other kinds are no preferences", "{\"a\": 1, \"b\": \"x\", \"c\": null, \"d\": {\"e\": \"f\"}}", "x"},
        {"larger than the store reads", "{\"b\": \"x\", \"c\": \"" + std::string(json::JsonBounds{}.maxBytes, 'c') + "\"}",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        writeFile(folder + "/" + PreferencesStore::fileName, c.text);
        PreferencesStore store(folder);
        EXPECT_EQ(store.getString("b"), c.kept);
        EXPECT_EQ(store.getString("a"), std::nullopt);
        // Writing after a failed read must succeed; the reopen then shows that "b" survives only
        // where it had been read.
        store.setString("inputDevice", "default");
        PreferencesStore reopened(folder);
        EXPECT_EQ(reopened.getString("inputDevice"), "default");
        EXPECT_EQ(reopened.getString("b"), c.kept);
    }
}

// What could not be read may be another program's or version's preferences: the write that
// replaces it keeps it beside the new file, as it was, next to any copy kept before, on every
// kind of file system.
TEST(PreferencesStore, AFileThatDoesNotReadIsKeptBesideTheNewOne)
{
    struct Case {
        const char* name;
        std::string text;
        bool readable;
        bool keptBefore; // a copy of an earlier such file already lies there
    };
    // The same construction as in the previous test: valid JSON just over the bound.
    const std::string tooLarge = "{\"b\": \"x\", \"c\": \"" + std::string(json::JsonBounds{}.maxBytes, 'c') + "\"}";
    const std::vector<Case> cases = {
        {"not JSON", "{\"b\": \"x\"", false, false},
        {"a list", "[\"b\", \"x\"]", false, false},
        {"larger than the store reads", tooLarge, false, false},
        {"not JSON, a copy kept before", "\x01garbage", false, true},
        {"an object", "{\"b\": \"x\"}", true, false},
    };
    for (const auto& kind : test::fileSystemKinds()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(kind.name);
            SCOPED_TRACE(c.name);
            QTemporaryDir dir;
            const std::string folder = dir.path().toStdString();
            const std::string path = folder + "/" + PreferencesStore::fileName;
            writeFile(path, c.text);
            if (c.keptBefore)
                writeFile(path + ".unread", "kept before");
            // Captures the log, whose warning lines are counted below.
            test::LogCapture log;
            test::ScopedFileSystemErrors errors(kind.errors);
            PreferencesStore store(folder);
            ASSERT_NO_THROW(store.setString("inputDevice", "default"));
            store.setString("outputDevice", "speaker"); // the file is ours now: replaced, not kept again

            PreferencesStore reopened(folder);
            EXPECT_EQ(reopened.getString("inputDevice"), "default");
            EXPECT_EQ(reopened.getString("outputDevice"), "speaker");
            EXPECT_EQ(reopened.getString("b"), c.readable ? std::optional<std::string>("x") : std::nullopt);
            if (c.readable) {
                // A readable object is rewritten in place and nothing is kept aside.
                EXPECT_EQ(filesIn(folder), std::vector<std::string>{PreferencesStore::fileName});
                EXPECT_FALSE(log.contains("kept as")) << log.text();
                continue;
            }
            // With ".unread" already taken by the earlier copy, this file goes to ".unread-2";
            // otherwise it takes ".unread".
            const std::string kept = path + (c.keptBefore ? ".unread-2" : ".unread");
            // The preferences file plus the kept copy, plus the earlier copy when there was one: 3
            // or 2.
            EXPECT_EQ(filesIn(folder).size(), c.keptBefore ? 3u : 2u) << testing::PrintToString(filesIn(folder));
            EXPECT_TRUE(fileBytes(kept) == QByteArray::fromStdString(c.text)) << "the file is kept as it was";
            if (c.keptBefore) {
                EXPECT_EQ(fileBytes(path + ".unread"), "kept before");
            }
            // Exactly one line, although two writes happened: only the first write keeps the old
            // file.
            EXPECT_EQ(log.countLinesStartingWith("The preferences file that could not be read is kept as " + kept + "; "
                                                 + path + " is written anew"),
                      1)
                << log.text();
        }
    }
}

// A file still being written when the store reads it: the store reads it to its end, whatever
// size it showed when opened. The rest is appended once the store has it open.
TEST(PreferencesStore, AFileStillGrowingWhenReadIsReadToItsEnd)
{
    struct Case {
        const char* name;
        std::string atOpen;
        std::string appended;
        std::optional<std::string> b; // the value of "b" read
    };
    // In the first case the object is completed only by the appended text, giving b "x" and c "y".
    // In the second case the appended padding carries the file past the bound, so nothing is read.
    const std::vector<Case> cases = {
        {"an object finished after the open", "{\"b\"", ": \"x\", \"c\": \"y\"}", "x"},
        {"growing past the bound", "{\"b\": \"x\", \"c\": \"",
         std::string(json::JsonBounds{}.maxBytes, 'c') + "\"}", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        const std::string path = folder + "/" + PreferencesStore::fileName;
        writeFile(path, c.atOpen);
        PreferencesStore store(folder);
        int opened = 0;
        // The hook runs once the store has the file open and appends to it, as a writer still at
        // work would.
        store.setAfterOpenForTests([&] {
            ++opened;
            QFile file(QString::fromStdString(path));
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(c.appended.data(), static_cast<qint64>(c.appended.size()));
        });
        EXPECT_EQ(store.getString("b"), c.b);
        // The hook is set after construction and has run once by now, so the file is opened on
        // first access, not in the constructor.
        EXPECT_EQ(opened, 1);
        store.setString("inputDevice", "default");

        PreferencesStore reopened(folder);
        EXPECT_EQ(reopened.getString("inputDevice"), "default");
        EXPECT_EQ(reopened.getString("b"), c.b);
        EXPECT_EQ(reopened.getString("c"), c.b ? std::optional<std::string>("y") : std::nullopt);
        // One that did not read is kept whole beside the new file.
        std::vector<std::string> expected{PreferencesStore::fileName};
        if (!c.b) {
            expected.push_back(std::string(PreferencesStore::fileName) + ".unread");
            // The kept copy holds everything, including what was appended after the open.
            EXPECT_TRUE(fileBytes(path + ".unread") == QByteArray::fromStdString(c.atOpen + c.appended));
        }
        EXPECT_EQ(filesIn(folder), expected);
    }
}

// Only a regular file is read. A pipe with no writer would otherwise hold the start for ever, and
// a link to nowhere would take every write down with it: each is kept beside the new file as it
// was, the link as a link, and what it points to is not made. A folder is never linked: without an
// exclusive rename it is moved all the same.
TEST(PreferencesStore, WhatIsNotARegularFileIsNotReadAndIsKeptBesideTheNewOne)
{
    enum class Kind { pipe, linkToPipe, linkToMissingFolder, linkToMissingFile, folder };
    struct Case {
        const char* name;
        Kind kind;
        const char* warning;
    };
    // Pipes, links to pipes and folders draw this warning; links that resolve to nothing draw the
    // next one.
    const char* const notRegular = "The preferences file is not a regular file, starting without preferences";
    const char* const notRead = "Could not read the preferences file, starting without preferences";
    const std::vector<Case> cases = {
        {"a pipe with no writer", Kind::pipe, notRegular},
        {"a link to a pipe", Kind::linkToPipe, notRegular},
        {"a link into a missing folder", Kind::linkToMissingFolder, notRead},
        {"a link to a missing file beside it", Kind::linkToMissingFile, notRead},
        {"a folder", Kind::folder, notRegular},
    };
    for (const auto& kind : test::fileSystemKinds()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(kind.name);
            SCOPED_TRACE(c.name);
            QTemporaryDir dir;
            const std::string folder = dir.path().toStdString();
            const std::string path = folder + "/" + PreferencesStore::fileName;
            std::string linkText; // as written in the link
            switch (c.kind) {
            case Kind::pipe: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
            // The pipe gets a name of its own, and the preferences name becomes a link to it
            // below.
            case Kind::linkToPipe: linkText = folder + "/pipe"; ASSERT_EQ(::mkfifo(linkText.c_str(), 0600), 0); break;
            case Kind::linkToMissingFolder: linkText = folder + "/gone/preferences.json"; break;
            // A relative link text, resolved against the folder at the next step.
            case Kind::linkToMissingFile: linkText = "elsewhere.json"; break;
            case Kind::folder: ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path))); break;
            }
            // The absolute form is what symLinkTarget reports. For example, "elsewhere.json"
            // becomes folder + "/elsewhere.json".
            const std::string linkTarget = linkText.empty() || linkText[0] == '/' ? linkText : folder + "/" + linkText;
            if (!linkText.empty()) {
                ASSERT_EQ(::symlink(linkText.c_str(), path.c_str()), 0);
            }
            struct stat before {};
            // lstat records the inode and mode of the entry itself, not of what a link points to.
            ASSERT_EQ(::lstat(path.c_str(), &before), 0);

            test::LogCapture log;
            test::ScopedFileSystemErrors errors(kind.errors);
            PreferencesStore store(folder);
            // On a thread of its own, so that a read that blocks fails the test instead of hanging it.
            auto read = std::async(std::launch::async, [&store] { return store.getString("b"); });
            // The wait is long enough that only a blocked read misses it.
            if (read.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
                ADD_FAILURE() << "the read did not return";
                // A writer lets a read blocked on the pipe go on.
                if (const int writer = ::open(path.c_str(), O_RDWR | O_NONBLOCK); writer >= 0)
                    ::close(writer);
            }
            EXPECT_EQ(read.get(), std::nullopt);
            // Exactly one warning of the expected kind.
            EXPECT_EQ(log.countLinesStartingWith(c.warning), 1) << log.text();

            ASSERT_NO_THROW(store.setString("inputDevice", "default"));
            store.setString("outputDevice", "speaker");
            EXPECT_EQ(PreferencesStore(folder).getString("inputDevice"), "default");
            EXPECT_EQ(PreferencesStore(folder).getString("outputDevice"), "speaker");
            const std::string kept = path + ".unread";
            EXPECT_EQ(
                log.countLinesStartingWith("The preferences file that could not be read is kept as " + kept + "; "), 1)
                << log.text();
            struct stat written {}, aside {};
            ASSERT_EQ(::lstat(path.c_str(), &written), 0);
            EXPECT_TRUE(S_ISREG(written.st_mode));
            ASSERT_EQ(::lstat(kept.c_str(), &aside), 0);
            // The same inode shows the very entry was moved, not recreated; the same mode shows a
            // link stays a link and a pipe stays a pipe.
            EXPECT_EQ(aside.st_ino, before.st_ino) << "the very thing that was there is kept";
            EXPECT_EQ(aside.st_mode, before.st_mode);
            if (!linkTarget.empty()) {
                EXPECT_EQ(QFileInfo(QString::fromStdString(kept)).symLinkTarget(), QString::fromStdString(linkTarget));
            }
            if (c.kind == Kind::linkToMissingFolder || c.kind == Kind::linkToMissingFile) {
                EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(linkTarget)))
                    << "nothing is written through the link";
            }
        }
    }
}

// A link to a regular file is read, and written through: the link stays and its file changes.
TEST(PreferencesStore, ALinkToAFileIsReadAndWrittenThrough)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string path = folder + "/" + PreferencesStore::fileName;
    const std::string target = folder + "/elsewhere.json";
    writeFile(target, "{\"b\": \"x\"}");
    // A relative link, so its text differs from the absolute target compared at the end.
    ASSERT_EQ(::symlink("elsewhere.json", path.c_str()), 0);
    PreferencesStore store(folder);
    EXPECT_EQ(store.getString("b"), "x");
    store.setString("inputDevice", "default");

    // The link is still in place and still points at the same file.
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).symLinkTarget(), QString::fromStdString(target));
    EXPECT_EQ(PreferencesStore(folder).getString("inputDevice"), "default");
    // Compared as parsed JSON, so the file's layout does not matter; the read member and the new
    // one are both there.
    EXPECT_EQ(json::parse(fileBytes(target).toStdString()), Json::parse(R"({"b": "x", "inputDevice": "default"})"));
    // Nothing else is created: no kept copy and no leftover temporary file.
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"elsewhere.json", PreferencesStore::fileName}));
}

// Members that are not strings are not preferences, but may be another version's or another
// program's: each write keeps them as they were, in their places.
TEST(PreferencesStore, MembersOfOtherKindsAreKeptInTheirPlaces)
{
    // Mixed kinds: booleans, null, a negative number, the largest 64-bit unsigned value, nested
    // arrays and objects, empty containers, and a string with escapes.
    const std::string file = R"({"inputDevice": "mic-1", "volume": 0.5, "muted": true, "off": false,
        "none": null, "count": -42, "huge": 18446744073709551615, "recent": ["a", 2, null, {"x": []}],
        "window": {"x": 1, "y": {"z": [1.25, "w"]}}, "empty": {}, "nothing": [], "text": "q\"\u00e9\n"})";
    struct Case {
        const char* name;
        std::function<void(PreferencesStore&)> change;
        std::string expected; // the file's object afterwards
    };
    const std::vector<Case> cases = {
        {"a new key goes last", [](PreferencesStore& s) { s.setString("outputDevice", "speaker"); },
         R"({"inputDevice": "mic-1", "volume": 0.5, "muted": true, "off": false, "none": null, "count": -42,
            "huge": 18446744073709551615, "recent": ["a", 2, null, {"x": []}],
            "window": {"x": 1, "y": {"z": [1.25, "w"]}}, "empty": {}, "nothing": [], "text": "q\"\u00e9\n",
            "outputDevice": "speaker"})"},
        {"a string is set in its place", [](PreferencesStore& s) { s.setString("inputDevice", "mic-2"); },
         R"({"inputDevice": "mic-2", "volume": 0.5, "muted": true, "off": false, "none": null, "count": -42,
            "huge": 18446744073709551615, "recent": ["a", 2, null, {"x": []}],
            "window": {"x": 1, "y": {"z": [1.25, "w"]}}, "empty": {}, "nothing": [], "text": "q\"\u00e9\n"})"},
        {"a string set over another kind takes its place", [](PreferencesStore& s) { s.setString("window", "w"); },
         R"({"inputDevice": "mic-1", "volume": 0.5, "muted": true, "off": false, "none": null, "count": -42,
            "huge": 18446744073709551615, "recent": ["a", 2, null, {"x": []}],
            "window": "w", "empty": {}, "nothing": [], "text": "q\"\u00e9\n"})"},
        {"a string is removed, another kind is not",
         [](PreferencesStore& s) {
             // "muted" holds a boolean, so this removal leaves it in place.
             s.remove("muted");
             // A string member is removed, so the expected object lacks "inputDevice".
             s.remove("inputDevice");
             s.setString("text", "t");
         },
         R"({"volume": 0.5, "muted": true, "off": false, "none": null, "count": -42,
            "huge": 18446744073709551615, "recent": ["a", 2, null, {"x": []}],
            "window": {"x": 1, "y": {"z": [1.25, "w"]}}, "empty": {}, "nothing": [], "text": "t"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        const std::string path = folder + "/" + PreferencesStore::fileName;
        writeFile(path, file);
        test::LogCapture log;
        PreferencesStore store(folder);
        // Members that are not strings read as absent.
        for (const char* key : {"volume", "muted", "none", "recent", "window", "huge"})
            EXPECT_EQ(store.getString(key), std::nullopt) << key;
        EXPECT_EQ(store.getString("text"), "q\"\u00e9\n");
        c.change(store);

        const Json written = json::parse(fileBytes(path).toStdString());
        // Compared in order, member by member: ordered objects are equal only in the same order.
        EXPECT_EQ(written.dump(), Json::parse(c.expected).dump());
        // The huge number must stay an unsigned integer when written back, not become a
        // floating-point value.
        EXPECT_EQ(written["huge"].type(), Json::value_t::number_unsigned);
        EXPECT_EQ(filesIn(folder), std::vector<std::string>{PreferencesStore::fileName}) << "nothing kept aside";
        EXPECT_FALSE(log.contains("starting without preferences")) << log.text();
    }
}

// A copy kept under the name the move is about to take, by another process meanwhile, is never
// replaced: the move takes the next free name. Without an exclusive rename or hard links, only a
// copy that comes between the look and the rename could be.
TEST(PreferencesStore, ACopyKeptMeanwhileUnderTheChosenNameIsNeverReplaced)
{
    struct Case {
        const char* name;
        bool keptBefore; // ".unread" already there when the store looks
        std::string takenMeanwhile;
        std::string movedTo;
    };
    // First case: another copy takes ".unread" during the move, so the file goes to ".unread-2".
    // Second case: ".unread" already exists, ".unread-2" is taken meanwhile, and the file goes to
    // ".unread-3".
    const std::vector<Case> cases = {
        {"the first name", false, ".unread", ".unread-2"},
        {"a later name", true, ".unread-2", ".unread-3"},
    };
    for (const auto& kind : test::fileSystemKinds()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(kind.name);
            SCOPED_TRACE(c.name);
            QTemporaryDir dir;
            const std::string folder = dir.path().toStdString();
            const std::string path = folder + "/" + PreferencesStore::fileName;
            writeFile(path, "not JSON");
            if (c.keptBefore)
                writeFile(path + ".unread", "kept before");
            std::vector<std::string> tried;
            // Just before the move attempts the chosen name, the hook writes another copy there.
            setBeforeMoveAsideForTests([&](const std::string& target) {
                tried.push_back(target);
                if (target == path + c.takenMeanwhile)
                    writeFile(target, "another's copy");
            });
            test::ScopedFileSystemErrors errors(kind.errors);
            PreferencesStore store(folder);
            EXPECT_NO_THROW(store.setString("inputDevice", "default"));
            // Cleared before any assertion so that no later move calls this lambda.
            setBeforeMoveAsideForTests({});

            ASSERT_FALSE(tried.empty());
            // The last name tried is where the file went.
            EXPECT_EQ(tried.back(), path + c.movedTo) << testing::PrintToString(tried);
            EXPECT_EQ(fileBytes(path + c.takenMeanwhile), "another's copy");
            EXPECT_EQ(fileBytes(path + c.movedTo), "not JSON");
            if (c.keptBefore) {
                EXPECT_EQ(fileBytes(path + ".unread"), "kept before");
            }
            EXPECT_EQ(PreferencesStore(folder).getString("inputDevice"), "default");
        }
    }
}

TEST(PreferencesStore, AWriteThatFailsRaisesAndKeepsTheOldValue)
{
    QTemporaryDir dir;
    // The folder's place is taken by a file: nothing can be written there.
    const std::string folder = dir.path().toStdString() + "/taken";
    writeFile(folder, "a file");
    PreferencesStore store(folder);
    // The write is expected to raise StateError rather than fail silently.
    EXPECT_THROW(store.setString("inputDevice", "usb-mic"), StateError);
    // A write that failed is not kept in memory either.
    EXPECT_EQ(store.getString("inputDevice"), std::nullopt);
}

// A file that could not be read and cannot be moved aside is not written over: the write fails
// and says why.
TEST(PreferencesStore, AFileThatCannotBeKeptAsideFailsTheWriteWithTheReason)
{
    struct Case {
        const char* name;
        FileSystemErrorsForTests errors;
        std::string why;
    };
    // The message ends with the system's text for the error the move met.
    const std::vector<Case> cases = {
        {"a rename refused", {.exclusiveRename = EACCES}, std::strerror(EACCES)},
        {"a link failing, and not for want of links", {.exclusiveRename = EINVAL, .hardLink = EIO},
         std::strerror(EIO)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        const std::string path = folder + "/" + PreferencesStore::fileName;
        writeFile(path, "not JSON");
        test::ScopedFileSystemErrors errors(c.errors);
        PreferencesStore store(folder);
        try {
            store.setString("inputDevice", "default");
            ADD_FAILURE() << "written";
        } catch (const StateError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Could not write " + path
                          + ": the file there could not be read, nor kept beside it under another name: " + c.why);
        }
        EXPECT_EQ(store.getString("inputDevice"), std::nullopt);
        // The unreadable file is left as it was, and no copy is made beside it.
        EXPECT_EQ(fileBytes(path), "not JSON");
        EXPECT_EQ(filesIn(folder), std::vector<std::string>{PreferencesStore::fileName});
    }
}

TEST(PreferencesStore, ASaveThatWouldNotBeReadBackFailsAndKeepsTheFile)
{
    const std::size_t bound = json::JsonBounds{}.maxBytes;
    // {"a": value} is written as `{\n  "a": "` + value + `"\n}`: 13 bytes around the value.
    const std::size_t fullValue = bound - 13;
    struct Case {
        const char* name;
        std::optional<std::string> before; // the value of "a" already kept
        std::string key;
        std::string value;
        bool written;
    };
    const std::vector<Case> cases = {
        {"a file exactly at the bound", std::nullopt, "a", std::string(fullValue, 'v'), true},
        {"one byte past it by indentation and quotes", std::nullopt, "a", std::string(fullValue + 1, 'v'), false},
        {"escapes grow a smaller value past it", std::nullopt, "a", std::string(3 * 1024 * 1024, '\x01'), false},
        {"a new key past it", std::string(fullValue, 'v'), "b", "", false},
        {"a shorter value within it", std::string(fullValue, 'v'), "a", "short", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        PreferencesStore store(folder);
        if (c.before)
            store.setString("a", *c.before);
        // The file's bytes before the attempt. With nothing set yet, this is the unreadable
        // marker, which still compares equal if no file appears.
        const QByteArray kept = fileBytes(store.filePath());
        if (c.written) {
            EXPECT_NO_THROW(store.setString(c.key, c.value));
            EXPECT_LE(static_cast<std::size_t>(fileBytes(store.filePath()).size()), bound);
            EXPECT_EQ(PreferencesStore(folder).getString(c.key), c.value);
            continue;
        }
        try {
            store.setString(c.key, c.value);
            ADD_FAILURE() << "written";
        } catch (const StateError& error) {
            // The message names the bound in bytes.
            EXPECT_NE(std::string(error.what()).find("more than the " + std::to_string(bound) + " that are read back"),
                      std::string::npos)
                << error.what();
        }
        EXPECT_EQ(fileBytes(store.filePath()), kept);
        // After a failure the old value stays in memory: the earlier "a", or nothing for "b".
        EXPECT_EQ(store.getString(c.key), c.key == "a" ? c.before : std::nullopt);
        EXPECT_EQ(PreferencesStore(folder).getString("a"), c.before);
    }
}

TEST(PreferencesStore, AFileOfTwoHundredThousandPreferencesIsReadAndWritten)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    std::string text = "{";
    // Two hundred thousand members, built by hand without spaces.
    for (int i = 0; i < 200'000; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":\"v" + std::to_string(i) + "\"";
    writeFile(folder + "/" + PreferencesStore::fileName, text + "}");
    PreferencesStore store(folder);
    EXPECT_EQ(store.getString("k199999"), "v199999");
    store.setString("inputDevice", "usb-mic");
    PreferencesStore reopened(folder);
    EXPECT_EQ(reopened.getString("k0"), "v0");
    EXPECT_EQ(reopened.getString("k123456"), "v123456");
    EXPECT_EQ(reopened.getString("inputDevice"), "usb-mic");
}

TEST(PreferencesStore, WithoutAFolderItLivesInTheApplicationDataFolder)
{
    QTemporaryDir dir;
    AppPaths::setOverrides({.applicationSupport = dir.path().toStdString()});
    // With no folder given, the store takes the application-support folder from AppPaths, which is
    // overridden here.
    PreferencesStore store;
    store.setString("outputDevice", "speaker");
    EXPECT_EQ(store.filePath(), dir.path().toStdString() + "/" + PreferencesStore::fileName);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(store.filePath())));
    EXPECT_EQ(PreferencesStore(dir.path().toStdString()).getString("outputDevice"), "speaker");
    // Cleared at the end so other tests see the normal paths. The checks above are EXPECTs, which
    // do not return early, so this line is reached.
    AppPaths::clearOverrides();
}

} // namespace
} // namespace tandrel
