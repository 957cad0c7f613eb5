#include "core/preferences/PreferencesStore.h"

#include "core/errors/AppError.h"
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
