/*
 * Declares the models for each kind of track update, plus a range type that the timeline selection
 * uses twice. Each model derives from Model through itself and has a static modelName and a static
 * fields() that returns a tuple of field descriptors, one per member, each keyed by the member's
 * own name. Each update model starts with a trackUpdateAction field whose enum has exactly one
 * enumerator, so the action names which model a message holds. Each enum has a pair of free
 * functions, enumTypeName and enumTable, that take the enum by value only to pick the overload,
 * and that give its type name and its enumerator-to-text table.
 */
#pragma once

#include "api/models/Model.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

// The values a track update sets: name, input, output, record, mute, select, solo, volume, pan
// and the timeline selection. Every field but the action and a name's value is written even
// when absent, as null.

namespace tandrel::api {

// Two integers, in either order.
struct YOXRange : Model<YOXRange> {
    // The model's own name, matching the struct's identifier, like every modelName in this file.
    static constexpr std::string_view modelName = "YOXRange";

    // Both ends are optional and nothing here checks them against each other.
    std::optional<std::int64_t> start;
    std::optional<std::int64_t> end;

    // The descriptor order follows the member order, start before end.
    static constexpr auto fields()
    {
        using S = YOXRange;
        return std::tuple{
            nullableField("start", &S::start),
            nullableField("end", &S::end),
        };
    }
};

// A single enumerator, so this field can only ever hold trackName.
enum class YOXTrackNameTrackUpdateActionEnum { trackName };
// Overload picked by the argument's type, not its value; the returned text equals the enum's
// identifier.
constexpr std::string_view enumTypeName(YOXTrackNameTrackUpdateActionEnum) { return "YOXTrackNameTrackUpdateActionEnum"; }
// A one-entry table whose text is exactly the enumerator's identifier, "trackName".
constexpr auto enumTable(YOXTrackNameTrackUpdateActionEnum)
{
    using E = YOXTrackNameTrackUpdateActionEnum;
    return std::array{
        EnumEntry<E>{E::trackName, "trackName"},
    };
}

// Sets a track's name; unlike the other updates, its value is not optional.
struct YOXTrackName : Model<YOXTrackName> {
    static constexpr std::string_view modelName = "YOXTrackName";

    // Value-initialised with {}, which gives the enum's first and only enumerator, so a
    // default-constructed model already carries trackName.
    YOXTrackNameTrackUpdateActionEnum trackUpdateAction{};
    // Empty by default; an empty string is still a value here, not an absent one.
    std::string value{};

    // Both descriptors are requiredField, so this model has no nullable field.
    static constexpr auto fields()
    {
        using S = YOXTrackName;
        return std::tuple{
            requiredField("trackUpdateAction", &S::trackUpdateAction),
            requiredField("value", &S::value),
        };
    }
};

// A single enumerator, so this field can only ever hold input.
enum class YOXTrackInputTrackUpdateActionEnum { input };
constexpr std::string_view enumTypeName(YOXTrackInputTrackUpdateActionEnum) { return "YOXTrackInputTrackUpdateActionEnum"; }
constexpr auto enumTable(YOXTrackInputTrackUpdateActionEnum)
{
    using E = YOXTrackInputTrackUpdateActionEnum;
    return std::array{
        EnumEntry<E>{E::input, "input"},
    };
}

// Routes a track's input, described by an integer type and a name, either of which may be absent.
struct YOXTrackInput : Model<YOXTrackInput> {
    static constexpr std::string_view modelName = "YOXTrackInput";

    // Defaults to input, the only enumerator, through {}.
    YOXTrackInputTrackUpdateActionEnum trackUpdateAction{};
    std::optional<std::int64_t> type;
    std::optional<std::string> name;

    static constexpr auto fields()
    {
        using S = YOXTrackInput;
        return std::tuple{
            requiredField("trackUpdateAction", &S::trackUpdateAction),
            nullableField("type", &S::type),
            nullableField("name", &S::name),
        };
    }
};

// A single enumerator, so this field can only ever hold output.
enum class YOXTrackOutputTrackUpdateActionEnum { output };
constexpr std::string_view enumTypeName(YOXTrackOutputTrackUpdateActionEnum) { return "YOXTrackOutputTrackUpdateActionEnum"; }
constexpr auto enumTable(YOXTrackOutputTrackUpdateActionEnum)
{
    using E = YOXTrackOutputTrackUpdateActionEnum;
    return std::array{
        EnumEntry<E>{E::output, "output"},
    };
}

// Has the same shape as YOXTrackInput, with its own action enum and model name.
struct YOXTrackOutput : Model<YOXTrackOutput> {
    static constexpr std::string_view modelName = "YOXTrackOutput";

    // Defaults to output, the only enumerator, through {}.
    YOXTrackOutputTrackUpdateActionEnum trackUpdateAction{};
    std::optional<std::int64_t> type;
    std::optional<std::string> name;

    static constexpr auto fields()
    {
        using S = YOXTrackOutput;
        return std::tuple{
            requiredField("trackUpdateAction", &S::trackUpdateAction),
            nullableField("type", &S::type),
            nullableField("name", &S::name),
        };
    }
};

// A single enumerator, so this field can only ever hold recording.
enum class YOXTrackRecordingTrackUpdateActionEnum { recording };
constexpr std::string_view enumTypeName(YOXTrackRecordingTrackUpdateActionEnum) { return "YOXTrackRecordingTrackUpdateActionEnum"; }
constexpr auto enumTable(YOXTrackRecordingTrackUpdateActionEnum)
{
    using E = YOXTrackRecordingTrackUpdateActionEnum;
    return std::array{
        EnumEntry<E>{E::recording, "recording"},
    };
}

// Carries one optional flag for the record state.
struct YOXTrackRecording : Model<YOXTrackRecording> {
    static constexpr std::string_view modelName = "YOXTrackRecording";

    // Defaults to recording, the only enumerator, through {}.
    YOXTrackRecordingTrackUpdateActionEnum trackUpdateAction{};
    std::optional<bool> value;

    static constexpr auto fields()
    {
        using S = YOXTrackRecording;
        return std::tuple{
            requiredField("trackUpdateAction", &S::trackUpdateAction),
            nullableField("value", &S::value),
        };
    }
};

// A single enumerator, so this field can only ever hold mute.
enum class YOXTrackMuteTrackUpdateActionEnum { mute };
constexpr std::string_view enumTypeName(YOXTrackMuteTrackUpdateActionEnum) { return "YOXTrackMuteTrackUpdateActionEnum"; }
constexpr auto enumTable(YOXTrackMuteTrackUpdateActionEnum)
{
    using E = YOXTrackMuteTrackUpdateActionEnum;
    return std::array{
        EnumEntry<E>{E::mute, "mute"},
    };
}

// Carries one optional flag for the mute state, in the same shape as recording and select.
struct YOXTrackMute : Model<YOXTrackMute> {
    static constexpr std::string_view modelName = "YOXTrackMute";

    // Defaults to mute, the only enumerator, through {}.
    YOXTrackMuteTrackUpdateActionEnum trackUpdateAction{};
    std::optional<bool> value;

    static constexpr auto fields()
    {
        using S = YOXTrackMute;
        return std::tuple{
            requiredField("trackUpdateAction", &S::trackUpdateAction),
            nullableField("value", &S::value),
        };
    }
};

// A single enumerator, so this field can only ever hold select.
enum class YOXTrackSelectTrackUpdateActionEnum { select };
constexpr std::string_view enumTypeName(YOXTrackSelectTrackUpdateActionEnum) { return "YOXTrackSelectTrackUpdateActionEnum"; }
constexpr auto enumTable(YOXTrackSelectTrackUpdateActionEnum)
{
    using E = YOXTrackSelectTrackUpdateActionEnum;
    return std::array{
        EnumEntry<E>{E::select, "select"},
    };
}

// Carries one optional flag for the select state.
struct YOXTrackSelect : Model<YOXTrackSelect> {
    static constexpr std::string_view modelName = "YOXTrackSelect";

    // Defaults to select, the only enumerator, through {}.
    YOXTrackSelectTrackUpdateActionEnum trackUpdateAction{};
    std::optional<bool> value;

    static constexpr auto fields()
    {
        using S = YOXTrackSelect;
        return std::tuple{
            requiredField("trackUpdateAction", &S::trackUpdateAction),
            nullableField("value", &S::value),
        };
    }
};

// A single enumerator, so this field can only ever hold solo.
enum class YOXTrackSoloTrackUpdateActionEnum { solo };
constexpr std::string_view enumTypeName(YOXTrackSoloTrackUpdateActionEnum) { return "YOXTrackSoloTrackUpdateActionEnum"; }
constexpr auto enumTable(YOXTrackSoloTrackUpdateActionEnum)
{
    using E = YOXTrackSoloTrackUpdateActionEnum;
    return std::array{
        EnumEntry<E>{E::solo, "solo"},
    };
}

// The only flag model with a second flag: safe sits beside value, and each may be absent on its
// own.
struct YOXTrackSolo : Model<YOXTrackSolo> {
    static constexpr std::string_view modelName = "YOXTrackSolo";

    // Defaults to solo, the only enumerator, through {}.
    YOXTrackSoloTrackUpdateActionEnum trackUpdateAction{};
    std::optional<bool> value;
    std::optional<bool> safe;

    static constexpr auto fields()
    {
        using S = YOXTrackSolo;
        return std::tuple{
            requiredField("trackUpdateAction", &S::trackUpdateAction),
            nullableField("value", &S::value),
            nullableField("safe", &S::safe),
        };
    }
};

// A single enumerator, so this field can only ever hold volume.
enum class YOXTrackVolumeTrackUpdateActionEnum { volume };
constexpr std::string_view enumTypeName(YOXTrackVolumeTrackUpdateActionEnum) { return "YOXTrackVolumeTrackUpdateActionEnum"; }
constexpr auto enumTable(YOXTrackVolumeTrackUpdateActionEnum)
{
    using E = YOXTrackVolumeTrackUpdateActionEnum;
    return std::array{
        EnumEntry<E>{E::volume, "volume"},
    };
}

// Pairs an optional Number value with an optional absolute flag; the pan model has the same shape.
struct YOXTrackVolume : Model<YOXTrackVolume> {
    static constexpr std::string_view modelName = "YOXTrackVolume";

    // Defaults to volume, the only enumerator, through {}.
    YOXTrackVolumeTrackUpdateActionEnum trackUpdateAction{};
    std::optional<Number> value;
    std::optional<bool> absolute;

    static constexpr auto fields()
    {
        using S = YOXTrackVolume;
        return std::tuple{
            requiredField("trackUpdateAction", &S::trackUpdateAction),
            nullableField("value", &S::value),
            nullableField("absolute", &S::absolute),
        };
    }
};

// A single enumerator, so this field can only ever hold pan.
enum class YOXTrackPanTrackUpdateActionEnum { pan };
constexpr std::string_view enumTypeName(YOXTrackPanTrackUpdateActionEnum) { return "YOXTrackPanTrackUpdateActionEnum"; }
constexpr auto enumTable(YOXTrackPanTrackUpdateActionEnum)
{
    using E = YOXTrackPanTrackUpdateActionEnum;
    return std::array{
        EnumEntry<E>{E::pan, "pan"},
    };
}

// Has the same fields as YOXTrackVolume, with its own action enum and model name.
struct YOXTrackPan : Model<YOXTrackPan> {
    static constexpr std::string_view modelName = "YOXTrackPan";

    // Defaults to pan, the only enumerator, through {}.
    YOXTrackPanTrackUpdateActionEnum trackUpdateAction{};
    std::optional<Number> value;
    std::optional<bool> absolute;

    static constexpr auto fields()
    {
        using S = YOXTrackPan;
        return std::tuple{
            requiredField("trackUpdateAction", &S::trackUpdateAction),
            nullableField("value", &S::value),
            nullableField("absolute", &S::absolute),
        };
    }
};

// A single enumerator, so this field can only ever hold timelineSelection.
enum class YOXTimelineSelectionTrackUpdateActionEnum { timelineSelection };
constexpr std::string_view enumTypeName(YOXTimelineSelectionTrackUpdateActionEnum) { return "YOXTimelineSelectionTrackUpdateActionEnum"; }
constexpr auto enumTable(YOXTimelineSelectionTrackUpdateActionEnum)
{
    using E = YOXTimelineSelectionTrackUpdateActionEnum;
    return std::array{
        EnumEntry<E>{E::timelineSelection, "timelineSelection"},
    };
}

// The only model that nests another model: bars and bits are each a YOXRange, and each may be
// absent as a whole.
struct YOXTimelineSelection : Model<YOXTimelineSelection> {
    static constexpr std::string_view modelName = "YOXTimelineSelection";

    // Defaults to timelineSelection, the only enumerator, through {}.
    YOXTimelineSelectionTrackUpdateActionEnum trackUpdateAction{};
    std::optional<YOXRange> bars;
    std::optional<YOXRange> bits;
    // A plain optional integer, unrelated to the two ranges.
    std::optional<std::int64_t> repeatCount;

    static constexpr auto fields()
    {
        using S = YOXTimelineSelection;
        return std::tuple{
            requiredField("trackUpdateAction", &S::trackUpdateAction),
            nullableField("bars", &S::bars),
            nullableField("bits", &S::bits),
            nullableField("repeatCount", &S::repeatCount),
        };
    }
};

} // namespace tandrel::api

// Lists all eleven models defined above, in the order they are defined; a model added above goes
// on this list too.
TANDREL_API_EXTERN_MODEL(YOXRange)
TANDREL_API_EXTERN_MODEL(YOXTrackName)
TANDREL_API_EXTERN_MODEL(YOXTrackInput)
TANDREL_API_EXTERN_MODEL(YOXTrackOutput)
TANDREL_API_EXTERN_MODEL(YOXTrackRecording)
TANDREL_API_EXTERN_MODEL(YOXTrackMute)
TANDREL_API_EXTERN_MODEL(YOXTrackSelect)
TANDREL_API_EXTERN_MODEL(YOXTrackSolo)
TANDREL_API_EXTERN_MODEL(YOXTrackVolume)
TANDREL_API_EXTERN_MODEL(YOXTrackPan)
TANDREL_API_EXTERN_MODEL(YOXTimelineSelection)
