/*
 * Declares each enumeration a request body may carry, pinned to the schema's integer values. Each
 * is paired with an enumTable that gives the spelling written to JSON. The two templates work with
 * the numbers: enumNumber turns a value into its schema number with a plain cast, and
 * enumFromNumber walks the table to go back. Any number outside the listed values reads back as
 * nothing.
 */
#pragma once

#include "core/json/EnumTable.h"

#include <array>
#include <cstdint>
#include <optional>

// The PTSL enumerations that request bodies carry. Values are the schema's numbers; JSON
// writes them by name. Only the values the application sends are listed: the unknown value
// of each enumeration is never written.
namespace tandrel::ptsl {

// Looks a value up by its schema number; nothing when the number is not one of the listed values.
template <TabledEnum E>
constexpr std::optional<E> enumFromNumber(std::int32_t number)
{
    // Walks E's table entries in order and returns the first whose value casts to the number.
    for (const auto& entry : detail::enumTableStorage<E>)
        if (static_cast<std::int32_t>(entry.value) == number)
            return entry.value;
    // A number with no match gives nullopt rather than an error, unlike
    // PTSL_RCExtension::fromValue. For example, 99 for FileType, whose listed numbers are 1 and 2,
    // gives nullopt.
    return std::nullopt;
}

template <TabledEnum E>
constexpr std::int32_t enumNumber(E value)
{
    // A direct cast, so it works for any E value and relies on the explicit numbers below. For
    // FileType::FT_AIFF it yields 2.
    return static_cast<std::int32_t>(value);
}

// The numbers are fixed by the schema, not by order. enumNumber and enumFromNumber use them as
// they are, so renumbering would change the number a value maps to.
enum class FileType : std::int32_t { FT_WAVE = 1, FT_AIFF = 2 };
constexpr auto enumTable(FileType)
{
    using E = FileType;
    return std::array{EnumEntry<E>{E::FT_WAVE, "FT_WAVE"}, EnumEntry<E>{E::FT_AIFF, "FT_AIFF"}};
}

// The value is the rate itself, so enumNumber(SampleRate::SR_48000) gives 48000. Only these three
// rates can be named.
enum class SampleRate : std::int32_t { SR_44100 = 44100, SR_48000 = 48000, SR_96000 = 96000 };
constexpr auto enumTable(SampleRate)
{
    using E = SampleRate;
    return std::array{EnumEntry<E>{E::SR_44100, "SR_44100"}, EnumEntry<E>{E::SR_48000, "SR_48000"},
                      EnumEntry<E>{E::SR_96000, "SR_96000"}};
}

// Numbering starts at 2, so casting a bit count does not give the value; always map through the
// enumerators.
enum class BitDepth : std::int32_t { Bit16 = 2, Bit24 = 3, Bit32Float = 4 };
constexpr auto enumTable(BitDepth)
{
    using E = BitDepth;
    return std::array{EnumEntry<E>{E::Bit16, "Bit16"}, EnumEntry<E>{E::Bit24, "Bit24"},
                      EnumEntry<E>{E::Bit32Float, "Bit32Float"}};
}

// A single enumerator: IO_Last is the only setting a body can name.
enum class IOSettings : std::int32_t { IO_Last = 2 };
constexpr auto enumTable(IOSettings)
{
    return std::array{EnumEntry<IOSettings>{IOSettings::IO_Last, "IO_Last"}};
}

// Only All is listed, so no other filter can be named.
enum class TrackListFilter : std::int32_t { All = 1 };
constexpr auto enumTable(TrackListFilter)
{
    return std::array{EnumEntry<TrackListFilter>{TrackListFilter::All, "All"}};
}

// The numbers have gaps, for example 3 then 11. enumFromNumber(5) gives nullopt because 5 is not
// listed.
enum class TrackType : std::int32_t {
    TT_Midi = 1,
    TT_Audio = 2,
    TT_Aux = 3,
    TT_Instrument = 11,
    TT_Master = 12,
    TT_BasicFolder = 14,
    TT_RoutingFolder = 15,
};
constexpr auto enumTable(TrackType)
{
    using E = TrackType;
    return std::array{EnumEntry<E>{E::TT_Midi, "TT_Midi"},
                      EnumEntry<E>{E::TT_Audio, "TT_Audio"},
                      EnumEntry<E>{E::TT_Aux, "TT_Aux"},
                      EnumEntry<E>{E::TT_Instrument, "TT_Instrument"},
                      EnumEntry<E>{E::TT_Master, "TT_Master"},
                      EnumEntry<E>{E::TT_BasicFolder, "TT_BasicFolder"},
                      EnumEntry<E>{E::TT_RoutingFolder, "TT_RoutingFolder"}};
}

enum class TrackFormat : std::int32_t { TF_Mono = 1, TF_Stereo = 2 };
constexpr auto enumTable(TrackFormat)
{
    using E = TrackFormat;
    return std::array{EnumEntry<E>{E::TF_Mono, "TF_Mono"}, EnumEntry<E>{E::TF_Stereo, "TF_Stereo"}};
}

enum class TrackTimebase : std::int32_t { TTB_Samples = 1, TTB_Ticks = 2 };
constexpr auto enumTable(TrackTimebase)
{
    using E = TrackTimebase;
    return std::array{EnumEntry<E>{E::TTB_Samples, "TTB_Samples"}, EnumEntry<E>{E::TTB_Ticks, "TTB_Ticks"}};
}

enum class TrackInsertionPoint : std::int32_t { TIPoint_Last = 4 };
constexpr auto enumTable(TrackInsertionPoint)
{
    return std::array{EnumEntry<TrackInsertionPoint>{TrackInsertionPoint::TIPoint_Last, "TIPoint_Last"}};
}

// SM_Replace is 1 and SM_Subtract is 3, so number 2 has no listed value.
enum class SelectionMode : std::int32_t { SM_Replace = 1, SM_Subtract = 3 };
constexpr auto enumTable(SelectionMode)
{
    using E = SelectionMode;
    return std::array{EnumEntry<E>{E::SM_Replace, "SM_Replace"}, EnumEntry<E>{E::SM_Subtract, "SM_Subtract"}};
}

// Not a bool: TB_False is 2 and TB_True is 3. Casting a C++ bool (0 or 1) to TripleBool gives no
// listed value.
enum class TripleBool : std::int32_t { TB_False = 2, TB_True = 3 };
constexpr auto enumTable(TripleBool)
{
    using E = TripleBool;
    return std::array{EnumEntry<E>{E::TB_False, "TB_False"}, EnumEntry<E>{E::TB_True, "TB_True"}};
}

// All eight types are listed, numbered 1 to 8 without gaps, so any number in that range reads
// back.
enum class TimelineLocationType : std::int32_t {
    TLType_Samples = 1,
    TLType_Ticks = 2,
    TLType_Frames = 3,
    TLType_MinSecs = 4,
    TLType_TimeCode = 5,
    TLType_BarsBeats = 6,
    TLType_FeetFrames = 7,
    TLType_Seconds = 8,
};
constexpr auto enumTable(TimelineLocationType)
{
    using E = TimelineLocationType;
    return std::array{EnumEntry<E>{E::TLType_Samples, "TLType_Samples"},
                      EnumEntry<E>{E::TLType_Ticks, "TLType_Ticks"},
                      EnumEntry<E>{E::TLType_Frames, "TLType_Frames"},
                      EnumEntry<E>{E::TLType_MinSecs, "TLType_MinSecs"},
                      EnumEntry<E>{E::TLType_TimeCode, "TLType_TimeCode"},
                      EnumEntry<E>{E::TLType_BarsBeats, "TLType_BarsBeats"},
                      EnumEntry<E>{E::TLType_FeetFrames, "TLType_FeetFrames"},
                      EnumEntry<E>{E::TLType_Seconds, "TLType_Seconds"}};
}

enum class PlaybackMode : std::int32_t { PM_Normal = 1, PM_Loop = 2, PM_DynamicTransport = 3 };
constexpr auto enumTable(PlaybackMode)
{
    using E = PlaybackMode;
    return std::array{EnumEntry<E>{E::PM_Normal, "PM_Normal"}, EnumEntry<E>{E::PM_Loop, "PM_Loop"},
                      EnumEntry<E>{E::PM_DynamicTransport, "PM_DynamicTransport"}};
}

enum class TimeProperties : std::int32_t { TP_Marker = 1, TP_Selection = 2 };
constexpr auto enumTable(TimeProperties)
{
    using E = TimeProperties;
    return std::array{EnumEntry<E>{E::TP_Marker, "TP_Marker"}, EnumEntry<E>{E::TP_Selection, "TP_Selection"}};
}

enum class MemoryLocationReference : std::int32_t { MLR_Absolute = 2 };
constexpr auto enumTable(MemoryLocationReference)
{
    return std::array{EnumEntry<MemoryLocationReference>{MemoryLocationReference::MLR_Absolute, "MLR_Absolute"}};
}

enum class MarkerLocation : std::int32_t { MLC_MainRuler = 1 };
constexpr auto enumTable(MarkerLocation)
{
    return std::array{EnumEntry<MarkerLocation>{MarkerLocation::MLC_MainRuler, "MLC_MainRuler"}};
}

// These numbers differ from FileType's: WAV is 3 here and 1 there, so the two enums must never be
// cast into each other.
enum class EM_FileType : std::int32_t { EMFType_WAV = 3, EMFType_AIFF = 4, EMFType_MP3 = 5, EMFType_M4A = 8 };
constexpr auto enumTable(EM_FileType)
{
    using E = EM_FileType;
    return std::array{EnumEntry<E>{E::EMFType_WAV, "EMFType_WAV"}, EnumEntry<E>{E::EMFType_AIFF, "EMFType_AIFF"},
                      EnumEntry<E>{E::EMFType_MP3, "EMFType_MP3"}, EnumEntry<E>{E::EMFType_M4A, "EMFType_M4A"}};
}

// EF_Interleaved is 4, not 3, so number 3 reads back as nothing.
enum class ExportFormat : std::int32_t { EF_None = 1, EF_Mono = 2, EF_Interleaved = 4 };
constexpr auto enumTable(ExportFormat)
{
    using E = ExportFormat;
    return std::array{EnumEntry<E>{E::EF_None, "EF_None"}, EnumEntry<E>{E::EF_Mono, "EF_Mono"},
                      EnumEntry<E>{E::EF_Interleaved, "EF_Interleaved"}};
}

// Like EM_DeliveryFormat, MediaDestination and MediaLocation below, this enum has a single "none"
// value numbered 1, and that is all that can be named.
enum class CompressionType : std::int32_t { CT_None = 1 };
constexpr auto enumTable(CompressionType)
{
    return std::array{EnumEntry<CompressionType>{CompressionType::CT_None, "CT_None"}};
}

enum class EM_DeliveryFormat : std::int32_t { EM_DF_None = 1 };
constexpr auto enumTable(EM_DeliveryFormat)
{
    return std::array{EnumEntry<EM_DeliveryFormat>{EM_DeliveryFormat::EM_DF_None, "EM_DF_None"}};
}

// EM_FD_SessionFolder is 2 and EM_FD_Directory is 3. EM_LocationInfo::create takes either one,
// with the directory as a separate optional.
enum class EM_FileDestination : std::int32_t { EM_FD_SessionFolder = 2, EM_FD_Directory = 3 };
constexpr auto enumTable(EM_FileDestination)
{
    using E = EM_FileDestination;
    return std::array{EnumEntry<E>{E::EM_FD_SessionFolder, "EM_FD_SessionFolder"},
                      EnumEntry<E>{E::EM_FD_Directory, "EM_FD_Directory"}};
}

// The source types EM_SourceInfo names, numbered 1 to 3, with no unknown value listed.
enum class EM_SourceType : std::int32_t { EMSType_PhysicalOut = 1, EMSType_Bus = 2, EMSType_Output = 3 };
constexpr auto enumTable(EM_SourceType)
{
    using E = EM_SourceType;
    return std::array{EnumEntry<E>{E::EMSType_PhysicalOut, "EMSType_PhysicalOut"},
                      EnumEntry<E>{E::EMSType_Bus, "EMSType_Bus"}, EnumEntry<E>{E::EMSType_Output, "EMSType_Output"}};
}

enum class MediaDestination : std::int32_t { MD_None = 1 };
constexpr auto enumTable(MediaDestination)
{
    return std::array{EnumEntry<MediaDestination>{MediaDestination::MD_None, "MD_None"}};
}

enum class MediaLocation : std::int32_t { ML_None = 1 };
constexpr auto enumTable(MediaLocation)
{
    return std::array{EnumEntry<MediaLocation>{MediaLocation::ML_None, "ML_None"}};
}

// The value is the rate in bits per second, 320000, which is what enumNumber yields; the name
// spells it as 320kbps.
enum class MP3EncodingOptionsConstantBitRate : std::int32_t { MP3EOCBRate_320kbps = 320000 };
constexpr auto enumTable(MP3EncodingOptionsConstantBitRate)
{
    using E = MP3EncodingOptionsConstantBitRate;
    return std::array{EnumEntry<E>{E::MP3EOCBRate_320kbps, "MP3EOCBRate_320kbps"}};
}

// Only the highest quality, numbered 2, is listed. MP3EncodingOptions::create uses it.
enum class MP3EncodingOptionsQuality : std::int32_t { MP3EOQuality_Highest = 2 };
constexpr auto enumTable(MP3EncodingOptionsQuality)
{
    using E = MP3EncodingOptionsQuality;
    return std::array{EnumEntry<E>{E::MP3EOQuality_Highest, "MP3EOQuality_Highest"}};
}

} // namespace tandrel::ptsl
