/*
 * Describes where a bounced file goes: the folder kind, an optional directory path, and whether
 * and how the result is brought back into the session. create fills all four members. jsonFields
 * tags every member OmitIfAbsent, so an unset one is left out of the written object.
 */
#pragma once

#include "core/json/JsonCodec.h"
#include "protools/ptsl/EM_ImportOptions.h"
#include "protools/ptsl/PtslEnums.h"

#include <optional>
#include <string>
#include <utility>

namespace tandrel::ptsl {

// Where an exported or bounced file goes and whether it comes back into the session.
struct EM_LocationInfo {
    std::optional<TripleBool> import_after_bounce;
    std::optional<EM_ImportOptions> import_options;
    std::optional<EM_FileDestination> file_destination;
    std::optional<std::string> directory;

    bool operator==(const EM_LocationInfo&) const = default;

    static EM_LocationInfo create(TripleBool importAfterBounce, std::optional<EM_ImportOptions> importOptions,
                                  EM_FileDestination fileDestination, std::optional<std::string> directoryPath)
    {
        EM_LocationInfo info;
        info.import_after_bounce = importAfterBounce;
        // Optional inputs are moved in as they are, so std::nullopt for import options or
        // directory keeps that member unset and its key unwritten.
        info.import_options = std::move(importOptions);
        info.file_destination = fileDestination;
        info.directory = std::move(directoryPath);
        return info;
    }

    static constexpr auto jsonFields()
    {
        using M = EM_LocationInfo;
        constexpr auto omit = FieldRule::OmitIfAbsent;
        return std::tuple{
            field("import_after_bounce", &M::import_after_bounce, omit), // 1
            field("import_options", &M::import_options, omit),           // 2
            field("file_destination", &M::file_destination, omit),       // 3
            field("directory", &M::directory, omit),                     // 4
        };
    }
};

} // namespace tandrel::ptsl
