#pragma once

#include <QByteArray>

#include <string>
#include <vector>

namespace tandrel {

// The files the application carries (presets, templates, scripts), addressed by asset key:
// a "/"-separated path such as "packages/daw/assets/scripts/protools/mac/GetEngine.applescript".
class AssetBundle {
public:
    virtual ~AssetBundle() = default;

    // Every asset key, in manifest order. Raises when the manifest cannot be loaded.
    virtual std::vector<std::string> keys() const = 0;

    // The asset's content. Raises when the key names no asset or the file cannot be read.
    virtual QByteArray loadBytes(const std::string& key) const = 0;

    // The asset's content as UTF-8 text. Raises like loadBytes, and when it is not UTF-8.
    virtual std::string loadText(const std::string& key) const = 0;
};

} // namespace tandrel
