/*
 * Serves assets from the tree on disk. Each keys() or fileOf() call reads and checks the manifest
 * anew. keys() walks every mount's folder, while loadBytes finds one file through fileOf, which
 * picks the mount with the longest matching key prefix and refuses hidden parts and symbolic
 * links. loadText adds a UTF-8 check and a cache guarded by a mutex.
 */
#include "AssetBundleImpl.h"

#include "core/assets/RelativePath.h"
#include "core/errors/AppError.h"
#include "core/platform/ProgramPath.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tandrel {

namespace fs = std::filesystem;

namespace {

// A name that starts with a dot, such as ".git", is hidden; an empty filename is not.
bool isHidden(const fs::path& path)
{
    const auto name = path.filename().string();
    return !name.empty() && name.front() == '.';
}

// Keys are "/"-separated whatever the platform writes.
std::string keyPart(const fs::path& relative)
{
    return relative.generic_string();
}

[[noreturn]] void unableToLoad(const std::string& key, const std::string& reason)
{
    throw AppError("Unable to load asset: " + key + ": " + reason);
}

} // namespace

AssetBundleImpl::AssetBundleImpl() : AssetBundleImpl(defaultRoot()) {}

AssetBundleImpl::AssetBundleImpl(std::string root) : root_(std::move(root)) {}

std::string AssetBundleImpl::defaultRoot()
{
    // Without an application object, or when it gives no folder, the program's own path decides.
    // If that is empty too, the root stays empty and loadManifest refuses it.
    if (QCoreApplication::instance()) {
        const auto dir = QCoreApplication::applicationDirPath();
        if (!dir.isEmpty())
            return dir.toStdString() + "/assets";
    }
    const std::string program = programPath();
    return program.empty() ? std::string() : (fs::path(program).parent_path() / "assets").string();
}

AssetManifest AssetBundleImpl::loadManifest() const
{
    // Never resolve against the working directory: an unknown root is an error.
    if (root_.empty() || !fs::path(root_).is_absolute())
        throw StateError("The asset folder is not known: \"" + root_ + "\"");
    const auto path = fs::path(root_) / manifestFileName;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw AppError("Unable to load the asset manifest " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    auto manifest = recordFromJson<AssetManifest>(json::parse(text.str()), manifestFileName);
    // A mount folder such as "../x", or a prefix "scripts" that lacks its slash, fails here,
    // before any key is built from it.
    for (const auto& mount : manifest.mounts) {
        if (!isContainedRelativePath(mount.folder))
            throw FormatError("Asset manifest folder is not below the asset folder: " + mount.folder);
        if (!mount.keyPrefix.empty() && mount.keyPrefix.back() != '/')
            throw FormatError("Asset manifest key prefix does not end with \"/\": " + mount.keyPrefix);
    }
    return manifest;
}

std::vector<std::string> AssetBundleImpl::keys() const
{
    std::vector<std::string> out;
    for (const auto& mount : loadManifest().mounts) {
        const auto folder = fs::path(root_) / mount.folder;
        // symlink_status makes a mount folder that is a link count as absent, so it is skipped.
        if (!fs::is_directory(fs::symlink_status(folder)))
            continue; // a mount without files yet publishes nothing
        std::vector<std::string> found;
        for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
            if (isHidden(it->path())) {
                // Recursion is disabled so that everything inside a hidden folder is skipped, not
                // only the folder's own entry.
                if (it->symlink_status().type() == fs::file_type::directory)
                    it.disable_recursion_pending();
                continue;
            }
            // Links are not regular under symlink_status, so they never become keys. The file
            // "<folder>/a/b.txt" under prefix "s/" gives the key "s/a/b.txt".
            if (it->symlink_status().type() == fs::file_type::regular)
                found.push_back(mount.keyPrefix + keyPart(it->path().lexically_relative(folder)));
        }
        // Directory order is unspecified, so sorting within each mount keeps the keys stable,
        // while the mounts themselves keep manifest order.
        std::sort(found.begin(), found.end());
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

fs::path AssetBundleImpl::fileOf(const std::string& key) const
{
    const auto manifest = loadManifest();
    // The longest matching prefix wins, so nested mounts behave.
    const AssetMount* best = nullptr;
    for (const auto& mount : manifest.mounts) {
        // Prefixes "a/" and "a/b/" both match "a/b/c.txt"; the longer one wins, and "c.txt" is
        // looked for in its folder. An empty prefix matches any key.
        if (key.starts_with(mount.keyPrefix) && (!best || mount.keyPrefix.size() > best->keyPrefix.size()))
            best = &mount;
    }
    if (!best)
        unableToLoad(key, "no such asset");
    const auto relative = std::string_view(key).substr(best->keyPrefix.size());
    // The part of the key after the prefix is checked too, so "a/../x" or "a//x" is refused before
    // the disk is touched.
    if (!isContainedRelativePath(relative))
        unableToLoad(key, "not a path inside the asset folder");

    // Every part must be a plain folder or file: a link could lead out of the asset tree.
    auto path = fs::path(root_);
    // Each part is checked as it is appended, so no link in the mount folder or in the key is ever
    // followed.
    for (const auto& part : fs::path(best->folder) / fs::path(std::string(relative))) {
        path /= part;
        const auto type = fs::symlink_status(path).type();
        if (isHidden(part) || type == fs::file_type::not_found)
            unableToLoad(key, "no such asset");
        if (type == fs::file_type::symlink)
            unableToLoad(key, "symbolic links are not assets");
    }
    if (fs::symlink_status(path).type() != fs::file_type::regular)
        unableToLoad(key, "no such asset");
    return path;
}

QByteArray AssetBundleImpl::loadBytes(const std::string& key) const
{
    const auto path = fileOf(key);
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly))
        unableToLoad(key, file.errorString().toStdString());
    auto bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        unableToLoad(key, file.errorString().toStdString());
    return bytes;
}

std::string AssetBundleImpl::loadText(const std::string& key) const
{
    {
        std::lock_guard lock(cacheMutex_);
        if (auto it = textCache_.find(key); it != textCache_.end())
            return it->second;
    }
    const auto bytes = loadBytes(key);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding only detects invalid UTF-8; what gets cached is the original bytes.
    [[maybe_unused]] const QString decoded = decoder(bytes);
    if (decoder.hasError())
        unableToLoad(key, "not UTF-8 text");
    std::string text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // The lock is not held while loading. Two threads that miss the same key both read it, and
    // emplace keeps whichever copy was stored first.
    std::lock_guard lock(cacheMutex_);
    return textCache_.emplace(key, std::move(text)).first->second;
}

} // namespace tandrel
