#pragma once

#include "core/json/Json.h"
#include "core/json/JsonCodec.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace tandrel {

// One file of the session's file list.
struct FileLocation {
    std::string path;
    bool isOnline = false;
    std::optional<std::string> fileId;

    bool operator==(const FileLocation&) const = default;

    // "fileId" is written only when present.
    static constexpr auto jsonFields()
    {
        return std::tuple{field("path", &FileLocation::path), field("isOnline", &FileLocation::isOnline),
                          field("fileId", &FileLocation::fileId, FieldRule::OmitIfAbsent)};
    }

    Json toJson() const { return recordToJson(*this); }
    static FileLocation fromJson(const Json& json) { return recordFromJson<FileLocation>(json, "FileLocation"); }

    // "FileLocation(path: /a.wav, isOnline: true, fileId: null)".
    std::string toString() const;
};

} // namespace tandrel

template <>
struct std::hash<tandrel::FileLocation> {
    std::size_t operator()(const tandrel::FileLocation& location) const noexcept;
};
