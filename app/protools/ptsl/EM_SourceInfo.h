#pragma once

#include "core/json/JsonCodec.h"
#include "protools/ptsl/PtslEnums.h"

#include <optional>
#include <string>
#include <utility>

namespace tandrel::ptsl {

// One source of a mix export: a bus, an output or a physical output, by name.
struct EM_SourceInfo {
    std::optional<EM_SourceType> source_type;
    std::optional<std::string> name;

    bool operator==(const EM_SourceInfo&) const = default;

    static EM_SourceInfo create(EM_SourceType sourceType, std::string sourceName)
    {
        EM_SourceInfo info;
        info.source_type = sourceType;
        info.name = std::move(sourceName);
        return info;
    }

    static constexpr auto jsonFields()
    {
        using M = EM_SourceInfo;
        return std::tuple{
            field("source_type", &M::source_type, FieldRule::OmitIfAbsent), // 1
            field("name", &M::name, FieldRule::OmitIfAbsent),               // 2
        };
    }
};

} // namespace tandrel::ptsl
