/*
 * Declares the session operation a reply can carry, YOXSessionAction, together with its tag enums,
 * value enums and the update records it can embed. Each enum has a constexpr enumTable that maps
 * every enumerator to its text, and each Model lists its members with their JSON keys in fields().
 * The three format records and YOXTempoLocation provide applyDefaults, which seeds their optional
 * members through a Builder. Updatetype2 wraps one of five update records. YOXSessionAction embeds
 * the format records by value, so they are all declared above it.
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

// The session operation and its update values.

namespace tandrel::api {

// With a single enumerator, this enum works as a fixed tag. session is the only text with a table
// entry, and value-initialization also gives session.
enum class YOXSessionActionOperationTypeEnum { session };
constexpr std::string_view enumTypeName(YOXSessionActionOperationTypeEnum) { return "YOXSessionActionOperationTypeEnum"; }
constexpr auto enumTable(YOXSessionActionOperationTypeEnum)
{
    using E = YOXSessionActionOperationTypeEnum;
    return std::array{
        EnumEntry<E>{E::session, "session"},
    };
}

// Twelve actions. Value-initialization, as in the action{} member of YOXSessionAction, gives
// create. The table is kept by hand in declaration order, so an enumerator added here has no text
// until it gets a table entry too.
enum class YOXSessionActionActionEnum { create, save, saveAs, open, close, update, openLast, startRecording, stopRecording, startPlayback, stopPlayback, getTempo };
constexpr std::string_view enumTypeName(YOXSessionActionActionEnum) { return "YOXSessionActionActionEnum"; }
constexpr auto enumTable(YOXSessionActionActionEnum)
{
    using E = YOXSessionActionActionEnum;
    return std::array{
        EnumEntry<E>{E::create, "create"},
        EnumEntry<E>{E::save, "save"},
        EnumEntry<E>{E::saveAs, "saveAs"},
        EnumEntry<E>{E::open, "open"},
        EnumEntry<E>{E::close, "close"},
        EnumEntry<E>{E::update, "update"},
        EnumEntry<E>{E::openLast, "openLast"},
        EnumEntry<E>{E::startRecording, "startRecording"},
        EnumEntry<E>{E::stopRecording, "stopRecording"},
        EnumEntry<E>{E::startPlayback, "startPlayback"},
        EnumEntry<E>{E::stopPlayback, "stopPlayback"},
        EnumEntry<E>{E::getTempo, "getTempo"},
    };
}

// Its one enumerator fills the required updateAction of YOXSessionName, and sessionName is its
// only text.
enum class YOXSessionNameUpdateActionEnum { sessionName };
constexpr std::string_view enumTypeName(YOXSessionNameUpdateActionEnum) { return "YOXSessionNameUpdateActionEnum"; }
constexpr auto enumTable(YOXSessionNameUpdateActionEnum)
{
    using E = YOXSessionNameUpdateActionEnum;
    return std::array{
        EnumEntry<E>{E::sessionName, "sessionName"},
    };
}

enum class YOXSessionAudioFormatUpdateActionEnum { audioFormat };
constexpr std::string_view enumTypeName(YOXSessionAudioFormatUpdateActionEnum) { return "YOXSessionAudioFormatUpdateActionEnum"; }
constexpr auto enumTable(YOXSessionAudioFormatUpdateActionEnum)
{
    using E = YOXSessionAudioFormatUpdateActionEnum;
    return std::array{
        EnumEntry<E>{E::audioFormat, "audioFormat"},
    };
}

// WAV is both the first enumerator and the value that YOXSessionAudioFormat::applyDefaults sets.
enum class YOXSessionAudioFormatValueEnum { WAV, AIFF, BWF };
constexpr std::string_view enumTypeName(YOXSessionAudioFormatValueEnum) { return "YOXSessionAudioFormatValueEnum"; }
constexpr auto enumTable(YOXSessionAudioFormatValueEnum)
{
    using E = YOXSessionAudioFormatValueEnum;
    return std::array{
        EnumEntry<E>{E::WAV, "WAV"},
        EnumEntry<E>{E::AIFF, "AIFF"},
        EnumEntry<E>{E::BWF, "BWF"},
    };
}

enum class YOXSessionBitDepthUpdateActionEnum { bitDepth };
constexpr std::string_view enumTypeName(YOXSessionBitDepthUpdateActionEnum) { return "YOXSessionBitDepthUpdateActionEnum"; }
constexpr auto enumTable(YOXSessionBitDepthUpdateActionEnum)
{
    using E = YOXSessionBitDepthUpdateActionEnum;
    return std::array{
        EnumEntry<E>{E::bitDepth, "bitDepth"},
    };
}

// The enumerator names start with n because a C++ identifier cannot begin with a digit. The third
// string of each entry carries the digits alone, for example n24 with 24.
enum class YOXSessionBitDepthValueEnum { n16, n24, n32 };
constexpr std::string_view enumTypeName(YOXSessionBitDepthValueEnum) { return "YOXSessionBitDepthValueEnum"; }
constexpr auto enumTable(YOXSessionBitDepthValueEnum)
{
    using E = YOXSessionBitDepthValueEnum;
    return std::array{
        EnumEntry<E>{E::n16, "n16", "16"},
        EnumEntry<E>{E::n24, "n24", "24"},
        EnumEntry<E>{E::n32, "n32", "32"},
    };
}

enum class YOXSessionSampleRateUpdateActionEnum { sampleRate };
constexpr std::string_view enumTypeName(YOXSessionSampleRateUpdateActionEnum) { return "YOXSessionSampleRateUpdateActionEnum"; }
constexpr auto enumTable(YOXSessionSampleRateUpdateActionEnum)
{
    using E = YOXSessionSampleRateUpdateActionEnum;
    return std::array{
        EnumEntry<E>{E::sampleRate, "sampleRate"},
    };
}

// Uses the same n prefix as the bit depths. n44100 carries 44100 and is the rate that
// YOXSessionSampleRate::applyDefaults picks.
enum class YOXSessionSampleRateValueEnum { n44100, n48000, n88200, n96000 };
constexpr std::string_view enumTypeName(YOXSessionSampleRateValueEnum) { return "YOXSessionSampleRateValueEnum"; }
constexpr auto enumTable(YOXSessionSampleRateValueEnum)
{
    using E = YOXSessionSampleRateValueEnum;
    return std::array{
        EnumEntry<E>{E::n44100, "n44100", "44100"},
        EnumEntry<E>{E::n48000, "n48000", "48000"},
        EnumEntry<E>{E::n88200, "n88200", "88200"},
        EnumEntry<E>{E::n96000, "n96000", "96000"},
    };
}

// tempo is the only enumerator, and it fills the required YOXTempo::updateAction.
enum class YOXTempoUpdateActionEnum { tempo };
constexpr std::string_view enumTypeName(YOXTempoUpdateActionEnum) { return "YOXTempoUpdateActionEnum"; }
constexpr auto enumTable(YOXTempoUpdateActionEnum)
{
    using E = YOXTempoUpdateActionEnum;
    return std::array{
        EnumEntry<E>{E::tempo, "tempo"},
    };
}

// A new name for the session.
struct YOXSessionName : Model<YOXSessionName> {
    static constexpr std::string_view modelName = "YOXSessionName";

    YOXSessionNameUpdateActionEnum updateAction{};
    // value is declared nullable rather than optional. YOXTempo uses the same field kind for
    // absolute, start and end.
    std::optional<std::string> value;

    static constexpr auto fields()
    {
        using S = YOXSessionName;
        return std::tuple{
            requiredField("updateAction", &S::updateAction),
            nullableField("value", &S::value),
        };
    }
};

// The audio file format; WAV unless given.
struct YOXSessionAudioFormat : Model<YOXSessionAudioFormat> {
    static constexpr std::string_view modelName = "YOXSessionAudioFormat";

    // Both members are optional so that applyDefaults can seed them. updateAction has only one
    // possible value, audioFormat.
    std::optional<YOXSessionAudioFormatUpdateActionEnum> updateAction;
    std::optional<YOXSessionAudioFormatValueEnum> value;

    static constexpr auto fields()
    {
        using S = YOXSessionAudioFormat;
        return std::tuple{
            optionalField("updateAction", &S::updateAction),
            optionalField("value", &S::value),
        };
    }

    // Sets updateAction to audioFormat, its only enumerator, and value to WAV. A record given only
    // the value AIFF therefore ends as audioFormat with AIFF, and one given nothing ends as
    // audioFormat with WAV.
    static void applyDefaults(Builder<YOXSessionAudioFormat>& builder)
    {
        builder.set<&YOXSessionAudioFormat::updateAction>(YOXSessionAudioFormatUpdateActionEnum::audioFormat);
        builder.set<&YOXSessionAudioFormat::value>(YOXSessionAudioFormatValueEnum::WAV);
    }
};

// The bit depth; 32 unless given.
struct YOXSessionBitDepth : Model<YOXSessionBitDepth> {
    static constexpr std::string_view modelName = "YOXSessionBitDepth";

    std::optional<YOXSessionBitDepthUpdateActionEnum> updateAction;
    std::optional<YOXSessionBitDepthValueEnum> value;

    static constexpr auto fields()
    {
        using S = YOXSessionBitDepth;
        return std::tuple{
            optionalField("updateAction", &S::updateAction),
            optionalField("value", &S::value),
        };
    }

    // Seeds updateAction with bitDepth and value with n32. A record given the value n16 ends as
    // bitDepth with n16.
    static void applyDefaults(Builder<YOXSessionBitDepth>& builder)
    {
        builder.set<&YOXSessionBitDepth::updateAction>(YOXSessionBitDepthUpdateActionEnum::bitDepth);
        builder.set<&YOXSessionBitDepth::value>(YOXSessionBitDepthValueEnum::n32);
    }
};

// The sample rate; 44100 unless given.
struct YOXSessionSampleRate : Model<YOXSessionSampleRate> {
    static constexpr std::string_view modelName = "YOXSessionSampleRate";

    std::optional<YOXSessionSampleRateUpdateActionEnum> updateAction;
    std::optional<YOXSessionSampleRateValueEnum> value;

    static constexpr auto fields()
    {
        using S = YOXSessionSampleRate;
        return std::tuple{
            optionalField("updateAction", &S::updateAction),
            optionalField("value", &S::value),
        };
    }

    // Seeds updateAction with sampleRate and value with n44100, the first of the four rates. A
    // record given n96000 keeps that rate.
    static void applyDefaults(Builder<YOXSessionSampleRate>& builder)
    {
        builder.set<&YOXSessionSampleRate::updateAction>(YOXSessionSampleRateUpdateActionEnum::sampleRate);
        builder.set<&YOXSessionSampleRate::value>(YOXSessionSampleRateValueEnum::n44100);
    }
};

// Bar and beat where a tempo change starts or ends; 1 and 1 unless given.
struct YOXTempoLocation : Model<YOXTempoLocation> {
    static constexpr std::string_view modelName = "YOXTempoLocation";

    std::optional<std::int64_t> bar;
    std::optional<std::int64_t> beat;

    static constexpr auto fields()
    {
        using S = YOXTempoLocation;
        return std::tuple{
            optionalField("bar", &S::bar),
            optionalField("beat", &S::beat),
        };
    }

    // Seeds bar and beat with 1. A location given only bar 5 therefore ends as bar 5, beat 1.
    static void applyDefaults(Builder<YOXTempoLocation>& builder)
    {
        builder.set<&YOXTempoLocation::bar>(1);
        builder.set<&YOXTempoLocation::beat>(1);
    }
};

// A tempo change: the new tempo when `absolute`, else a change of the current one.
struct YOXTempo : Model<YOXTempo> {
    static constexpr std::string_view modelName = "YOXTempo";

    YOXTempoUpdateActionEnum updateAction{};
    // value is required and held as a Number. Whether it is read as a new tempo or as a change
    // depends on absolute.
    Number value{};
    // absolute, start and end are nullable, and YOXTempo has no applyDefaults. An absent absolute
    // therefore stays empty rather than becoming true or false. start and end, when present, get
    // the bar 1 and beat 1 defaults of YOXTempoLocation.
    std::optional<bool> absolute;
    std::optional<YOXTempoLocation> start;
    std::optional<YOXTempoLocation> end;

    static constexpr auto fields()
    {
        using S = YOXTempo;
        return std::tuple{
            requiredField("updateAction", &S::updateAction),
            requiredField("value", &S::value),
            nullableField("absolute", &S::absolute),
            nullableField("start", &S::start),
            nullableField("end", &S::end),
        };
    }
};

// The update value of a session operation.
struct Updatetype2 : Model<Updatetype2> {
    static constexpr std::string_view modelName = "Updatetype2";
    // Marks this record as a one-of wrapper. anyOf holds one of the five update records, listed as
    // name, audio format, bit depth, sample rate and tempo.
    static constexpr bool isAnyOfWrapper = true;

    // Three alternatives have only optional members with defaults. YOXSessionName and YOXTempo
    // instead require updateAction, and YOXTempo also requires value.
    AnyOf<YOXSessionName, YOXSessionAudioFormat, YOXSessionBitDepth, YOXSessionSampleRate, YOXTempo> anyOf{};

    static constexpr auto fields()
    {
        using S = Updatetype2;
        return std::tuple{
            requiredField("anyOf", &S::anyOf),
        };
    }
};

// One operation on the open session. The format records always build (with their defaults) and are
// always written.
struct YOXSessionAction : Model<YOXSessionAction> {
    static constexpr std::string_view modelName = "YOXSessionAction";

    // operationType has session as its only value, so every session action carries the same tag.
    YOXSessionActionOperationTypeEnum operationType{};
    YOXSessionActionActionEnum action{};
    // name is required for every one of the twelve actions and has no default. It is
    // value-initialized to empty text.
    std::string name{};
    // The three format members are held by value, so their types have to be complete above this
    // point. Their values fall back to each record's applyDefaults.
    YOXSessionAudioFormat audioFormat{};
    YOXSessionBitDepth bitDepth{};
    YOXSessionSampleRate sampleRate{};
    // updateType is optional. When present, it holds one Updatetype2 record, which is one of the
    // five update kinds.
    std::optional<Updatetype2> updateType;

    static constexpr auto fields()
    {
        using S = YOXSessionAction;
        return std::tuple{
            requiredField("operationType", &S::operationType),
            requiredField("action", &S::action),
            requiredField("name", &S::name),
            requiredField("audioFormat", &S::audioFormat),
            requiredField("bitDepth", &S::bitDepth),
            requiredField("sampleRate", &S::sampleRate),
            optionalField("updateType", &S::updateType),
        };
    }
};

} // namespace tandrel::api

TANDREL_API_EXTERN_MODEL(YOXSessionName)
TANDREL_API_EXTERN_MODEL(YOXSessionAudioFormat)
TANDREL_API_EXTERN_MODEL(YOXSessionBitDepth)
TANDREL_API_EXTERN_MODEL(YOXSessionSampleRate)
TANDREL_API_EXTERN_MODEL(YOXTempoLocation)
TANDREL_API_EXTERN_MODEL(YOXTempo)
TANDREL_API_EXTERN_MODEL(Updatetype2)
TANDREL_API_EXTERN_MODEL(YOXSessionAction)
