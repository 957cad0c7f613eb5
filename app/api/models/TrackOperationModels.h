/*
 * Declares the track operation carried in replies, YOXTrackAction, together with the enums it
 * uses, the three-part track preset and the Updatetype3 union of track updates. Enums map each
 * enumerator to text through constexpr enumTable functions. Where an entry has a third string,
 * that string holds a spelling that differs from the identifier, such as AudioTrack, Female Vocal
 * or default. YOXTrackPreset combines a sound, a subtype and an adjective record, and both
 * Updatetype3 and YOXTrackAction refer to it, so it is declared before them. The other ten update
 * alternatives are not declared here and reach this file through its includes.
 */
#pragma once

#include "api/models/Model.h"
#include "api/models/TrackUpdateModels.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

// The track operation, its update union and the track preset.

namespace tandrel::api {

// track is the only value, so every track action carries the same operationType.
enum class YOXTrackActionOperationTypeEnum { track };
constexpr std::string_view enumTypeName(YOXTrackActionOperationTypeEnum) { return "YOXTrackActionOperationTypeEnum"; }
constexpr auto enumTable(YOXTrackActionOperationTypeEnum)
{
    using E = YOXTrackActionOperationTypeEnum;
    return std::array{
        EnumEntry<E>{E::track, "track"},
    };
}

// Value-initialization gives create, the first of the three actions.
enum class YOXTrackActionActionEnum { create, remove, update };
constexpr std::string_view enumTypeName(YOXTrackActionActionEnum) { return "YOXTrackActionActionEnum"; }
constexpr auto enumTable(YOXTrackActionActionEnum)
{
    using E = YOXTrackActionActionEnum;
    return std::array{
        EnumEntry<E>{E::create, "create"},
        EnumEntry<E>{E::remove, "remove"},
        EnumEntry<E>{E::update, "update"},
    };
}

// The identifiers lowercase the first letter, giving forms such as aUXInput and mIDITrack. The
// third string keeps the capitalized form, such as AUXInput and MIDITrack.
enum class YOXTrackType { audioTrack, aUXInput, masterFader, vCAMaster, mIDITrack, instrumentTrack };
constexpr std::string_view enumTypeName(YOXTrackType) { return "YOXTrackType"; }
constexpr auto enumTable(YOXTrackType)
{
    using E = YOXTrackType;
    return std::array{
        EnumEntry<E>{E::audioTrack, "audioTrack", "AudioTrack"},
        EnumEntry<E>{E::aUXInput, "aUXInput", "AUXInput"},
        EnumEntry<E>{E::masterFader, "masterFader", "MasterFader"},
        EnumEntry<E>{E::vCAMaster, "vCAMaster", "VCAMaster"},
        EnumEntry<E>{E::mIDITrack, "mIDITrack", "MIDITrack"},
        EnumEntry<E>{E::instrumentTrack, "instrumentTrack", "InstrumentTrack"},
    };
}

// Value-initialization gives mono. A default-built YOXTrackAction therefore has type audioTrack,
// format mono and timebase ticks.
enum class YOXTrackFormat { mono, stereo };
constexpr std::string_view enumTypeName(YOXTrackFormat) { return "YOXTrackFormat"; }
constexpr auto enumTable(YOXTrackFormat)
{
    using E = YOXTrackFormat;
    return std::array{
        EnumEntry<E>{E::mono, "mono", "Mono"},
        EnumEntry<E>{E::stereo, "stereo", "Stereo"},
    };
}

enum class YOXTrackTimebase { ticks, samples };
constexpr std::string_view enumTypeName(YOXTrackTimebase) { return "YOXTrackTimebase"; }
constexpr auto enumTable(YOXTrackTimebase)
{
    using E = YOXTrackTimebase;
    return std::array{
        EnumEntry<E>{E::ticks, "ticks", "Ticks"},
        EnumEntry<E>{E::samples, "samples", "Samples"},
    };
}

// This enum and the next three each have one enumerator, which fills the trackUpdateAction of one
// record: preset, sound, soundSubtype and adjective.
enum class YOXTrackPresetTrackUpdateActionEnum { preset };
constexpr std::string_view enumTypeName(YOXTrackPresetTrackUpdateActionEnum) { return "YOXTrackPresetTrackUpdateActionEnum"; }
constexpr auto enumTable(YOXTrackPresetTrackUpdateActionEnum)
{
    using E = YOXTrackPresetTrackUpdateActionEnum;
    return std::array{
        EnumEntry<E>{E::preset, "preset"},
    };
}

enum class YOXTrackSoundTrackUpdateActionEnum { sound };
constexpr std::string_view enumTypeName(YOXTrackSoundTrackUpdateActionEnum) { return "YOXTrackSoundTrackUpdateActionEnum"; }
constexpr auto enumTable(YOXTrackSoundTrackUpdateActionEnum)
{
    using E = YOXTrackSoundTrackUpdateActionEnum;
    return std::array{
        EnumEntry<E>{E::sound, "sound"},
    };
}

enum class YOXTrackSoundSubtypeTrackUpdateActionEnum { soundSubtype };
constexpr std::string_view enumTypeName(YOXTrackSoundSubtypeTrackUpdateActionEnum) { return "YOXTrackSoundSubtypeTrackUpdateActionEnum"; }
constexpr auto enumTable(YOXTrackSoundSubtypeTrackUpdateActionEnum)
{
    using E = YOXTrackSoundSubtypeTrackUpdateActionEnum;
    return std::array{
        EnumEntry<E>{E::soundSubtype, "soundSubtype"},
    };
}

enum class YOXTrackAdjectiveTrackUpdateActionEnum { adjective };
constexpr std::string_view enumTypeName(YOXTrackAdjectiveTrackUpdateActionEnum) { return "YOXTrackAdjectiveTrackUpdateActionEnum"; }
constexpr auto enumTable(YOXTrackAdjectiveTrackUpdateActionEnum)
{
    using E = YOXTrackAdjectiveTrackUpdateActionEnum;
    return std::array{
        EnumEntry<E>{E::adjective, "adjective"},
    };
}

// Fifteen sounds, with none last. Value-initialization gives femaleVocal, not none. The third
// strings carry spaced names, for example acoustic12StringsGuitar with Acoustic 12 strings Guitar,
// while none repeats its own identifier.
enum class YOXTrackSoundValueEnum { femaleVocal, maleVocal, backingVocals, acousticGuitar, bassGuitar, electricGuitar, classicGuitar, acoustic12StringsGuitar, piano, electricPiano, synthBass, mandolin, organ, drumLoop, none };
constexpr std::string_view enumTypeName(YOXTrackSoundValueEnum) { return "YOXTrackSoundValueEnum"; }
constexpr auto enumTable(YOXTrackSoundValueEnum)
{
    using E = YOXTrackSoundValueEnum;
    return std::array{
        EnumEntry<E>{E::femaleVocal, "femaleVocal", "Female Vocal"},
        EnumEntry<E>{E::maleVocal, "maleVocal", "Male Vocal"},
        EnumEntry<E>{E::backingVocals, "backingVocals", "Backing Vocals"},
        EnumEntry<E>{E::acousticGuitar, "acousticGuitar", "Acoustic Guitar"},
        EnumEntry<E>{E::bassGuitar, "bassGuitar", "Bass Guitar"},
        EnumEntry<E>{E::electricGuitar, "electricGuitar", "Electric Guitar"},
        EnumEntry<E>{E::classicGuitar, "classicGuitar", "Classic Guitar"},
        EnumEntry<E>{E::acoustic12StringsGuitar, "acoustic12StringsGuitar", "Acoustic 12 strings Guitar"},
        EnumEntry<E>{E::piano, "piano", "Piano"},
        EnumEntry<E>{E::electricPiano, "electricPiano", "Electric Piano"},
        EnumEntry<E>{E::synthBass, "synthBass", "Synth Bass"},
        EnumEntry<E>{E::mandolin, "mandolin", "Mandolin"},
        EnumEntry<E>{E::organ, "organ", "Organ"},
        EnumEntry<E>{E::drumLoop, "drumLoop", "Drum Loop"},
        EnumEntry<E>{E::none, "none", "none"},
    };
}

// default_ has a trailing underscore because default is a C++ keyword, and its third string is
// default. Because it is the last enumerator, value-initialization would give soft, while
// YOXTrackSoundSubtype::applyDefaults picks default_.
enum class YOXTrackSoundSubtypeValueEnum { soft, aggressive, picked, rhythm, default_ };
constexpr std::string_view enumTypeName(YOXTrackSoundSubtypeValueEnum) { return "YOXTrackSoundSubtypeValueEnum"; }
constexpr auto enumTable(YOXTrackSoundSubtypeValueEnum)
{
    using E = YOXTrackSoundSubtypeValueEnum;
    return std::array{
        EnumEntry<E>{E::soft, "soft"},
        EnumEntry<E>{E::aggressive, "aggressive"},
        EnumEntry<E>{E::picked, "picked"},
        EnumEntry<E>{E::rhythm, "rhythm"},
        EnumEntry<E>{E::default_, "default_", "default"},
    };
}

// Here default_ is the first enumerator, so value-initialization and
// YOXTrackAdjective::applyDefaults agree. Of the other enumerators, only bossaNova and funky carry
// a third string.
enum class YOXTrackAdjectiveValueEnum { default_, darker, brighter, warmer, close, distant, lush, punchy, spacious, thin, wider, bossaNova, funky };
constexpr std::string_view enumTypeName(YOXTrackAdjectiveValueEnum) { return "YOXTrackAdjectiveValueEnum"; }
constexpr auto enumTable(YOXTrackAdjectiveValueEnum)
{
    using E = YOXTrackAdjectiveValueEnum;
    return std::array{
        EnumEntry<E>{E::default_, "default_", "default"},
        EnumEntry<E>{E::darker, "darker"},
        EnumEntry<E>{E::brighter, "brighter"},
        EnumEntry<E>{E::warmer, "warmer"},
        EnumEntry<E>{E::close, "close"},
        EnumEntry<E>{E::distant, "distant"},
        EnumEntry<E>{E::lush, "lush"},
        EnumEntry<E>{E::punchy, "punchy"},
        EnumEntry<E>{E::spacious, "spacious"},
        EnumEntry<E>{E::thin, "thin"},
        EnumEntry<E>{E::wider, "wider"},
        EnumEntry<E>{E::bossaNova, "bossaNova", "Bossa Nova"},
        EnumEntry<E>{E::funky, "funky", "Funky"},
    };
}

// The instrument of a preset.
struct YOXTrackSound : Model<YOXTrackSound> {
    static constexpr std::string_view modelName = "YOXTrackSound";

    YOXTrackSoundTrackUpdateActionEnum trackUpdateAction{};
    // Both members are required and there is no applyDefaults, so a sound has no fallback.
    // Value-initialized, it is femaleVocal.
    YOXTrackSoundValueEnum value{};

    static constexpr auto fields()
    {
        using S = YOXTrackSound;
        return std::tuple{
            requiredField("trackUpdateAction", &S::trackUpdateAction),
            requiredField("value", &S::value),
        };
    }
};

// The playing style of a preset; `default_` unless given.
struct YOXTrackSoundSubtype : Model<YOXTrackSoundSubtype> {
    static constexpr std::string_view modelName = "YOXTrackSoundSubtype";

    YOXTrackSoundSubtypeTrackUpdateActionEnum trackUpdateAction{};
    // value is optional so that applyDefaults can seed it. trackUpdateAction stays required and
    // gets no default.
    std::optional<YOXTrackSoundSubtypeValueEnum> value;

    static constexpr auto fields()
    {
        using S = YOXTrackSoundSubtype;
        return std::tuple{
            requiredField("trackUpdateAction", &S::trackUpdateAction),
            optionalField("value", &S::value),
        };
    }

    // Seeds only value, with default_. A record given the value picked keeps picked, and one given
    // only trackUpdateAction ends with default_.
    static void applyDefaults(Builder<YOXTrackSoundSubtype>& builder)
    {
        builder.set<&YOXTrackSoundSubtype::value>(YOXTrackSoundSubtypeValueEnum::default_);
    }
};

// The character of a preset; `default_` unless given.
struct YOXTrackAdjective : Model<YOXTrackAdjective> {
    static constexpr std::string_view modelName = "YOXTrackAdjective";

    YOXTrackAdjectiveTrackUpdateActionEnum trackUpdateAction{};
    std::optional<YOXTrackAdjectiveValueEnum> value;

    static constexpr auto fields()
    {
        using S = YOXTrackAdjective;
        return std::tuple{
            requiredField("trackUpdateAction", &S::trackUpdateAction),
            optionalField("value", &S::value),
        };
    }

    // Seeds only value, with default_. A record given the value warmer keeps warmer.
    static void applyDefaults(Builder<YOXTrackAdjective>& builder)
    {
        builder.set<&YOXTrackAdjective::value>(YOXTrackAdjectiveValueEnum::default_);
    }
};

// A track preset: sound, subtype and adjective. The preset of a track and a track update value.
struct YOXTrackPreset : Model<YOXTrackPreset> {
    static constexpr std::string_view modelName = "YOXTrackPreset";

    YOXTrackPresetTrackUpdateActionEnum trackUpdateAction{};
    // All three parts are required and held by value, so each record type has to be complete above
    // this point. Subtype and adjective still fall back to default_ for a missing value, but sound
    // has no fallback.
    YOXTrackSound sound{};
    YOXTrackSoundSubtype soundSubtype{};
    YOXTrackAdjective adjective{};

    static constexpr auto fields()
    {
        using S = YOXTrackPreset;
        return std::tuple{
            requiredField("trackUpdateAction", &S::trackUpdateAction),
            requiredField("sound", &S::sound),
            requiredField("soundSubtype", &S::soundSubtype),
            requiredField("adjective", &S::adjective),
        };
    }
};

// The one track property a track operation updates.
struct Updatetype3 : Model<Updatetype3> {
    static constexpr std::string_view modelName = "Updatetype3";
    static constexpr bool isAnyOfWrapper = true;

    // Eleven alternatives, and YOXTrackPreset is the only one declared in this file. If
    // alternatives are told apart by index, as the operation union's are, reordering this list
    // changes which index means which update.
    AnyOf<YOXTrackName, YOXTrackPreset, YOXTrackInput, YOXTrackOutput, YOXTrackRecording, YOXTrackMute, YOXTrackSelect, YOXTrackSolo, YOXTrackVolume, YOXTrackPan, YOXTimelineSelection> anyOf{};

    static constexpr auto fields()
    {
        using S = Updatetype3;
        return std::tuple{
            requiredField("anyOf", &S::anyOf),
        };
    }
};

// One operation on one named track.
struct YOXTrackAction : Model<YOXTrackAction> {
    static constexpr std::string_view modelName = "YOXTrackAction";

    YOXTrackActionOperationTypeEnum operationType{};
    YOXTrackActionActionEnum action{};
    // name is required for create, remove and update alike, and has no default.
    std::string name{};
    // type, format and timebase are required for all three actions. Value-initialized, they are
    // audioTrack, mono and ticks.
    YOXTrackType type{};
    YOXTrackFormat format{};
    YOXTrackTimebase timebase{};
    // preset and updateType are both optional. preset holds a YOXTrackPreset directly, while
    // updateType may hold one as one of its eleven alternatives.
    std::optional<YOXTrackPreset> preset;
    std::optional<Updatetype3> updateType;

    static constexpr auto fields()
    {
        using S = YOXTrackAction;
        return std::tuple{
            requiredField("operationType", &S::operationType),
            requiredField("action", &S::action),
            requiredField("name", &S::name),
            requiredField("type", &S::type),
            requiredField("format", &S::format),
            requiredField("timebase", &S::timebase),
            optionalField("preset", &S::preset),
            optionalField("updateType", &S::updateType),
        };
    }
};

} // namespace tandrel::api

// Every model declared in this file has one macro line here, in declaration order. A model added
// above gets a matching line.
TANDREL_API_EXTERN_MODEL(YOXTrackSound)
TANDREL_API_EXTERN_MODEL(YOXTrackSoundSubtype)
TANDREL_API_EXTERN_MODEL(YOXTrackAdjective)
TANDREL_API_EXTERN_MODEL(YOXTrackPreset)
TANDREL_API_EXTERN_MODEL(Updatetype3)
TANDREL_API_EXTERN_MODEL(YOXTrackAction)
