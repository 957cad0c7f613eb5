#pragma once

#include "core/assets/AssetBundle.h"
#include "core/assets/AssetManifest.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace tandrel {

// The asset tree on disk: by default the "assets" folder beside the program, where the build
// copies the source tree's assets/. Its "AssetManifest.json" mounts folders under key
// prefixes. Hidden files (".name") and symbolic links are never assets.
class AssetBundleImpl final : public AssetBundle {
public:
    static constexpr const char* manifestFileName = "AssetManifest.json";

    AssetBundleImpl();
    explicit AssetBundleImpl(std::string root);

    // The program's folder + "/assets"; empty when the program's folder is not known.
    static std::string defaultRoot();

    const std::string& root() const { return root_; }

    std::vector<std::string> keys() const override;
    QByteArray loadBytes(const std::string& key) const override;
    // Texts are cached: scripts are read again and again, and assets do not change while we run.
    std::string loadText(const std::string& key) const override;

private:
    AssetManifest loadManifest() const;
    std::filesystem::path fileOf(const std::string& key) const;

    std::string root_;
    mutable std::mutex cacheMutex_;
    mutable std::unordered_map<std::string, std::string> textCache_;
};

} // namespace tandrel
