/*
 * Stands in for an AssetBundle in tests, keeping keys and text in a vector so that keys lists them
 * in the order they were first added. The setup methods return the bundle itself so calls chain.
 * Failure switches make keys, or single loads, throw AppError.
 */
#pragma once

#include "core/assets/AssetBundle.h"
#include "core/errors/AppError.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tandrel::test {

// An asset bundle held in memory, in insertion order; keys can be made to fail on load or the
// whole manifest made unreadable, to stand for a broken package.
class MemoryAssetBundle : public AssetBundle {
public:
    MemoryAssetBundle& add(const std::string& key, const std::string& content)
    {
        // Adding a key again replaces its content but keeps its first position.
        auto it = std::find_if(assets_.begin(), assets_.end(), [&](const auto& a) { return a.first == key; });
        if (it != assets_.end())
            it->second = content;
        else
            assets_.emplace_back(key, content);
        return *this;
    }
    MemoryAssetBundle& failOnLoad(const std::string& key)
    {
        // A failing key is still listed by keys; only loading it throws.
        failing_.insert(key);
        return *this;
    }
    MemoryAssetBundle& failManifest()
    {
        manifestFails_ = true;
        return *this;
    }

    std::vector<std::string> keys() const override
    {
        if (manifestFails_)
            throw AppError("Unable to load the asset manifest");
        std::vector<std::string> out;
        for (const auto& asset : assets_)
            out.push_back(asset.first);
        return out;
    }

    QByteArray loadBytes(const std::string& key) const override
    {
        // Goes through loadText, so missing and failing keys throw the same way for bytes.
        const auto text = loadText(key);
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    }

    std::string loadText(const std::string& key) const override
    {
        auto it = std::find_if(assets_.begin(), assets_.end(), [&](const auto& a) { return a.first == key; });
        // The message ends with the key, and tests match on this text.
        if (it == assets_.end() || failing_.contains(key))
            throw AppError("Unable to load asset: " + key);
        return it->second;
    }

private:
    std::vector<std::pair<std::string, std::string>> assets_;
    std::set<std::string> failing_;
    bool manifestFails_ = false;
};

} // namespace tandrel::test
