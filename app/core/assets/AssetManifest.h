#pragma once

#include "core/json/JsonCodec.h"

#include <string>
#include <vector>

namespace tandrel {

// One folder of the asset tree published under a key prefix: the file "<folder>/a/b.txt"
// has the key "<keyPrefix>a/b.txt".
struct AssetMount {
    std::string keyPrefix;
    std::string folder;

    bool operator==(const AssetMount&) const = default;
    static constexpr auto jsonFields()
    {
        return std::tuple{field("keyPrefix", &AssetMount::keyPrefix), field("folder", &AssetMount::folder)};
    }
};

// "AssetManifest.json" at the root of the asset tree; its mounts give the keys' order.
struct AssetManifest {
    std::vector<AssetMount> mounts;

    bool operator==(const AssetManifest&) const = default;
    static constexpr auto jsonFields() { return std::tuple{field("mounts", &AssetManifest::mounts)}; }
};

} // namespace tandrel
