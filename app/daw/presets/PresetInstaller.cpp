/*
 * Copies bundled assets, selected by key prefix, into the three Pro Tools folders that
 * PresetFolders derives. copyTandrelPresetsToProTools first finds and creates the folders. It then
 * installs track presets, only when _presetsShouldBeUpdated says so, followed by plug-in settings
 * and session templates. Each of these last three steps has its own try, so one failing step still
 * lets the next run. Every write goes through writeAsset, which loads the bytes first and saves
 * through a temporary file. Every target path comes from containedPath, with the key's prefix cut
 * off.
 */
#include "PresetInstaller.h"

#include "core/errors/AppError.h"
#include "core/json/JsonCodec.h"
#include "core/log/LogService.h"
#include "daw/presets/ContainedPath.h"
#include "daw/presets/PresetFolders.h"

#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace tandrel {

namespace fs = std::filesystem;

namespace {

std::string currentErrorText()
{
    // Called only from catch handlers, where std::current_exception is the exception being
    // handled.
    return errorText(std::current_exception());
}

// Through a temporary file and a rename: a file cut short by a failure would otherwise look
// installed, and plug-in settings that exist are never written again.
void writeFileAtomically(const fs::path& file, const QByteArray& bytes)
{
    QSaveFile out(QString::fromStdString(file.string()));
    if (!out.open(QIODevice::WriteOnly))
        throw AppError(out.errorString().toStdString());
    // A short write counts as a failure. commit renames the temporary file over the target;
    // without a commit, QSaveFile discards the temporary file when out is destroyed.
    if (out.write(bytes) != bytes.size() || !out.commit())
        throw AppError(out.errorString().toStdString());
}

// Loads before touching the disk, so an asset that cannot be read leaves nothing behind.
void writeAsset(const AssetBundle& assets, const std::string& key, const fs::path& file)
{
    const auto bytes = assets.loadBytes(key);
    // Creates the missing parent folders of keys that have subfolders; a failure raises
    // std::filesystem::filesystem_error to the caller.
    fs::create_directories(file.parent_path());
    writeFileAtomically(file, bytes);
}

std::string readTextFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw AppError("Cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    // Only a hard read error raises; an empty file gives empty text.
    if (in.bad())
        throw AppError("Cannot read " + file.string());
    return text.str();
}

// The "version" member of a version file; nothing when absent.
Json versionOf(const std::string& text, std::string_view what)
{
    const auto document = json::parse(text);
    if (!document.is_object())
        throw FormatError(std::string(what) + " is not a JSON object");
    const Json* version = json::find(document, "version");
    // An object without "version" gives a null Json, so two such files compare equal.
    return version ? *version : Json();
}

std::string versionText(const Json& version)
{
    // Strings are shown without their JSON quotes, so "2.1" logs as 2.1; any other value is dumped
    // as JSON.
    return version.is_string() ? version.get<std::string>() : json::dumpSafe(version);
}

// The entries directly in a folder, the named file first or last; the rest in name order.
std::vector<fs::directory_entry> entriesOf(const fs::path& folder, const std::string& name, bool nameFirst)
{
    std::vector<fs::directory_entry> entries{fs::directory_iterator(folder), fs::directory_iterator()};
    // The named entry sorts before all others when nameFirst is set and after them otherwise.
    // Example: b, preset_config.json and a give preset_config.json, a, b, or a, b,
    // preset_config.json.
    std::sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
        const bool aNamed = a.path().filename() == name;
        const bool bNamed = b.path().filename() == name;
        if (aNamed != bNamed)
            return nameFirst ? aNamed : bNamed;
        return a.path().filename() < b.path().filename();
    });
    return entries;
}

// Removes the staging folder however the copy ends, also when it raises.
struct StagingFolder {
    fs::path path;
    ~StagingFolder()
    {
        std::error_code ignored;
        // Uses the error_code overload so the destructor cannot throw; a folder that is already
        // gone is no error.
        fs::remove_all(path, ignored);
    }
};

fs::path normalFolder(const std::string& folder)
{
    auto path = fs::path(folder).lexically_normal();
    // A trailing separator leaves an empty filename after normalising, so "/x/Tandrel/" gives
    // "/x/Tandrel", the same as without the slash.
    return path.has_filename() ? path : path.parent_path();
}

} // namespace

// Every copy step dereferences assets_ without a check, so the bundle must be non-null.
PresetInstaller::PresetInstaller(std::shared_ptr<const AssetBundle> assets, LogSink log)
    : assets_(std::move(assets)), log_(std::move(log))
{
}

void PresetInstaller::info(const std::string& message) const
{
    if (log_)
        log_(LogLevel::info, message);
    else
        LogService::i(message);
}

void PresetInstaller::error(const std::string& message) const
{
    if (log_)
        log_(LogLevel::error, message);
    else
        LogService::e(message);
}

std::vector<std::string> PresetInstaller::keysWithPrefix(const std::string& prefix) const
{
    // Keeps the bundle's key order. Each prefix ends in "/", so a key matches only inside that
    // asset folder.
    auto keys = assets_->keys();
    std::erase_if(keys, [&](const std::string& key) { return !key.starts_with(prefix); });
    return keys;
}

std::string PresetInstaller::stagingFolderOf(const std::string& folder)
{
    const auto target = normalFolder(folder);
    // Example: "/x/Tandrel/" gives "/x/.Tandrel-staging". It is a sibling of the target, so the
    // renames in _copyTrackPresets stay on one file system.
    return (target.parent_path() / ("." + target.filename().string() + "-staging")).string();
}

QCoro::Task<bool> PresetInstaller::copyTandrelPresetsToDAW()
{
    co_return co_await copyTandrelPresetsToProTools();
}

QCoro::Task<bool> PresetInstaller::copyTandrelPresetsToProTools()
{
    // 1. The target folders, from an absolute Documents folder only.
    PresetFolders folders;
    bool found = true;
    try {
        folders = PresetFolders::current();
    } catch (...) {
        error(" Copy Presets: Failed to find the Documents folder: " + currentErrorText());
        found = false;
    }
    if (!found)
        co_return false;

    // 2. Create them; nothing is copied when that fails.
    bool created = true;
    try {
        // create_directories also succeeds when a folder already exists.
        for (const auto& folder : {folders.trackPresets, folders.pluginSettings, folders.sessionTemplates})
            fs::create_directories(folder);
    } catch (...) {
        error(" Copy Presets: Failed to create target directories: " + currentErrorText());
        created = false;
    }
    if (!created)
        co_return false;

    // 3.-5. Each step runs whatever the earlier ones gave; an unexpected error fails its step only.
    bool result = true;
    try {
        const auto trackPresets = folders.trackPresets.string();
        // The shipped version file's key is the track preset prefix plus its file name, the same
        // file that _copyTrackPresets places at the top of the folder.
        if (co_await _presetsShouldBeUpdated(trackPresets, std::string(trackPresetsPrefix) + versionFileName))
            result = co_await _copyTrackPresets(trackPresets);
        else
            info(" Copy Presets: No track preset updates needed");
    } catch (...) {
        error(" Copy Presets: Failed to install track presets: " + currentErrorText());
        result = false;
    }
    // Runs even when the track presets failed; result can only turn false from here on.
    try {
        if (!co_await _copyPluginPresets(folders.pluginSettings.string()))
            result = false;
    } catch (...) {
        error(" Copy Presets: Failed to install plugin presets: " + currentErrorText());
        result = false;
    }
    try {
        if (!co_await _copySessionTemplates(folders.sessionTemplates.string()))
            result = false;
    } catch (...) {
        error(" Copy Presets: Failed to install session templates: " + currentErrorText());
        result = false;
    }
    co_return result;
}

QCoro::Task<bool> PresetInstaller::_presetsShouldBeUpdated(std::string trackPresetFolder, std::string versionAssetKey)
{
    try {
        const auto installedFile = fs::path(trackPresetFolder) / versionFileName;
        if (!fs::exists(installedFile))
            co_return true;
        // Failing to read or parse either file lands in the catch below and counts as needing an
        // update.
        const auto shipped = versionOf(assets_->loadText(versionAssetKey), versionAssetKey);
        const auto installed = versionOf(readTextFile(installedFile), installedFile.string());
        // Compares whole JSON values, so "1.0" and 1.0 differ, while two missing versions match.
        if (installed == shipped)
            co_return false;
        info(" Copy Presets: New version protools presets available: " + versionText(shipped));
        co_return true;
    } catch (...) {
        error(" Copy Presets: Error checking preset versions: " + currentErrorText());
    }
    co_return true;
}

QCoro::Task<bool> PresetInstaller::_copyTrackPresets(std::string folder)
{
    const auto target = normalFolder(folder);
    const fs::path staging(stagingFolderOf(folder));
    const auto versionKey = std::string(trackPresetsPrefix) + versionFileName;

    // 1. Build the new set in the staging folder, version file last.
    auto keys = keysWithPrefix(trackPresetsPrefix);
    // stable_partition keeps the bundle order of the other keys and moves the version key last.
    // The staging set therefore gets its version file only after every other file has been
    // written.
    std::stable_partition(keys.begin(), keys.end(), [&](const std::string& key) { return key != versionKey; });
    std::error_code staleError;
    // Clears a staging folder left by an interrupted run; a missing folder is no error.
    fs::remove_all(staging, staleError);
    if (staleError) {
        error(" Copy Presets: Failed to delete " + staging.string() + ": " + staleError.message());
        co_return false;
    }
    // From here on the guard removes the staging folder on every exit, including the co_return
    // paths and exceptions.
    const StagingFolder stagingGuard{staging};
    // Uses the throwing overload: a failure leaves this coroutine by exception, which
    // copyTandrelPresetsToProTools catches.
    fs::create_directories(staging);
    const auto prefixLength = std::strlen(trackPresetsPrefix);
    for (const auto& key : keys) {
        std::optional<std::string> failure;
        try {
            // A key made of the prefix plus "Vocals/a.tfx" lands at staging/Vocals/a.tfx;
            // containedPath raises for a remainder that would leave staging.
            writeAsset(*assets_, key, containedPath(staging, std::string_view(key).substr(prefixLength)));
        } catch (...) {
            failure = currentErrorText();
        }
        if (failure) {
            error(" Copy Presets: Failed to copy " + key + ": " + *failure);
            co_return false;
        }
    }

    // 2. Empty the installed set, version file first: from here on an interruption leaves a
    //    set without a version file, which the next start installs again.
    for (const auto& entry : entriesOf(target, versionFileName, true)) {
        // symlink_status does not follow links, so links and other special entries are neither
        // removed nor followed and stay in place.
        const auto type = entry.symlink_status().type();
        if (type != fs::file_type::regular && type != fs::file_type::directory)
            continue;
        std::error_code deleteError;
        if (type == fs::file_type::regular)
            fs::remove(entry.path(), deleteError);
        else
            fs::remove_all(entry.path(), deleteError);
        if (deleteError) {
            error(" Copy Presets: Failed to delete " + entry.path().string() + ": " + deleteError.message());
            co_return false;
        }
    }
    info(" Copy Presets: Deleted all existing track presets");

    // 3. Move the new set in, version file last.
    for (const auto& entry : entriesOf(staging, versionFileName, false)) {
        // Each top-level entry is renamed in one step, a folder together with its whole content.
        const auto destination = target / entry.path().filename();
        std::error_code moveError;
        // The version file arrives last. A failure before it leaves a set without a version file,
        // which the next run installs again.
        fs::rename(entry.path(), destination, moveError);
        if (moveError) {
            error(" Copy Presets: Failed to move " + entry.path().string() + " to " + destination.string() + ": "
                  + moveError.message());
            co_return false;
        }
    }
    info(" Copy Presets: Track presets copied to: " + folder);
    co_return true;
}

QCoro::Task<bool> PresetInstaller::_copyPluginPresets(std::string folder)
{
    const fs::path target(folder);
    const auto prefixLength = std::strlen(pluginPresetsPrefix);
    int written = 0;
    int alreadyInstalled = 0;
    int failed = 0;
    for (const auto& key : keysWithPrefix(pluginPresetsPrefix)) {
        try {
            // containedPath raises for a path leading out of the folder; that counts as a failed
            // key, and the loop goes on.
            const auto file = containedPath(target, std::string_view(key).substr(prefixLength));
            // The user's own file of that name stays as it is.
            if (fs::exists(fs::symlink_status(file))) {
                // Uses symlink_status, so even a dangling link of that name counts as installed.
                ++alreadyInstalled;
                continue;
            }
            writeAsset(*assets_, key, file);
            ++written;
        } catch (...) {
            ++failed;
            error("⚠️ Copy Presets: Failed to copy plugin preset " + key + ": " + currentErrorText());
        }
    }
    // Every setting already in place is an installed set, not a failure.
    if (written == 0 && failed == 0 && alreadyInstalled > 0) {
        info("✅ Copy Presets: Plugin presets already installed in: " + folder);
        co_return true;
    }
    // Reached when nothing was written: there were no keys at all, or only failures, with or
    // without files already present. Any write makes the result true even if others failed; for
    // example, 3 keys with 1 written and 2 failed return true.
    if (written == 0) {
        error("⚠️ Copy Presets: Failed to copy any plugin presets");
        co_return false;
    }
    info("✅ Copy Presets: Plugin presets copied to: " + folder);
    co_return true;
}

QCoro::Task<bool> PresetInstaller::_copySessionTemplates(std::string folder)
{
    const fs::path target(folder);
    const auto prefixLength = std::strlen(sessionTemplatesPrefix);
    int written = 0;
    for (const auto& key : keysWithPrefix(sessionTemplatesPrefix)) {
        try {
            // No existence check: templates are written again on every run, each one replaced
            // through writeFileAtomically.
            writeAsset(*assets_, key, containedPath(target, std::string_view(key).substr(prefixLength)));
            ++written;
        } catch (...) {
            error("⚠️ Copy session template: Failed to copy session template " + key + ": " + currentErrorText());
        }
    }
    // True as soon as one template was written, even if others failed.
    if (written == 0) {
        error("⚠️ Copy Presets: Failed to copy any session templates");
        co_return false;
    }
    info("✅ Copy Presets: Session templates copied to: " + folder);
    co_return true;
}

} // namespace tandrel
