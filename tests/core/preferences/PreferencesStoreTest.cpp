#include "core/preferences/PreferencesStore.h"

#include "core/errors/AppError.h"
#include "core/json/Json.h"
#include "core/paths/AppPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace tandrel {
namespace {

void writeFile(const std::string& path, const std::string& text)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

QByteArray fileBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

TEST(PreferencesStore, ValuesSurviveANewStoreOverTheSameFolder)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/not/yet/made";
    {
        PreferencesStore store(folder);
        EXPECT_EQ(store.getString("inputDevice"), std::nullopt);
        store.setString("inputDevice", "usb-mic");
        store.setString("sessionLocationPath", "/Users/ana/Sessions/ \"quoted\" é");
        store.setString("outputDevice", "first");
        store.setString("outputDevice", "second");
        store.setString("gone", "x");
        store.remove("gone");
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
    const std::vector<Case> cases = {
        {"not JSON", "{\"b\": \"x\"", std::nullopt},
        {"empty file", "", std::nullopt},
        {"a list", "[\"b\", \"x\"]", std::nullopt},
        {"a text", "\"b\"", std::nullopt},
        {"invalid UTF-8", "{\"b\": \"\xff\xfe\"}", std::nullopt},
        {"other value types left out", "{\"a\": 1, \"b\": \"x\", \"c\": null, \"d\": {\"e\": \"f\"}}", "x"},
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
        store.setString("inputDevice", "default");
        PreferencesStore reopened(folder);
        EXPECT_EQ(reopened.getString("inputDevice"), "default");
        EXPECT_EQ(reopened.getString("b"), c.kept);
    }
}

TEST(PreferencesStore, AWriteThatFailsRaisesAndKeepsTheOldValue)
{
    QTemporaryDir dir;
    // The folder's place is taken by a file: nothing can be written there.
    const std::string folder = dir.path().toStdString() + "/taken";
    writeFile(folder, "a file");
    PreferencesStore store(folder);
    EXPECT_THROW(store.setString("inputDevice", "usb-mic"), StateError);
    EXPECT_EQ(store.getString("inputDevice"), std::nullopt);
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
            EXPECT_NE(std::string(error.what()).find("more than the " + std::to_string(bound) + " that are read back"),
                      std::string::npos)
                << error.what();
        }
        EXPECT_EQ(fileBytes(store.filePath()), kept);
        EXPECT_EQ(store.getString(c.key), c.key == "a" ? c.before : std::nullopt);
        EXPECT_EQ(PreferencesStore(folder).getString("a"), c.before);
    }
}

TEST(PreferencesStore, AFileOfTwoHundredThousandPreferencesIsReadAndWritten)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    std::string text = "{";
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
    PreferencesStore store;
    store.setString("outputDevice", "speaker");
    EXPECT_EQ(store.filePath(), dir.path().toStdString() + "/" + PreferencesStore::fileName);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(store.filePath())));
    EXPECT_EQ(PreferencesStore(dir.path().toStdString()).getString("outputDevice"), "speaker");
    AppPaths::clearOverrides();
}

} // namespace
} // namespace tandrel
