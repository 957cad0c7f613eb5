/*
 * Audio settings shared by the mix export and the track bounce. create fixes the compression to
 * none and copies the caller's format, bit depth and sample rate. A flag decides whether the frame
 * padding and delivery format keys exist at all, so one type can produce either shape of JSON.
 */
#pragma once

#include "core/json/JsonCodec.h"
#include "protools/ptsl/PtslEnums.h"

#include <optional>
#include <string>

namespace tandrel::ptsl {

// Audio settings of a mix export or a track bounce: always uncompressed. Frame padding and
// delivery format are written only when the caller asks for them (the bounce does).
struct EM_AudioInfo {
    std::optional<CompressionType> compression_type;
    std::optional<ExportFormat> export_format;
    std::optional<BitDepth> bit_depth;
    std::optional<SampleRate> sample_rate;
    std::optional<TripleBool> pad_to_frame_boundary;
    std::optional<EM_DeliveryFormat> delivery_format;

    // The defaulted equality compares all six optionals, so settings with the extra fields never
    // equal settings without them, even when every other field matches.
    bool operator==(const EM_AudioInfo&) const = default;

    static EM_AudioInfo create(ExportFormat exportFormat, BitDepth bitDepth, SampleRate sampleRate,
                               bool withFrameAndDeliveryFields)
    {
        EM_AudioInfo info;
        // Compression is fixed here; create gives no way to ask for a compressed format.
        info.compression_type = CompressionType::CT_None;
        info.export_format = exportFormat;
        info.bit_depth = bitDepth;
        info.sample_rate = sampleRate;
        // When the flag is true, the two fields are set to padding off and no delivery format.
        // When it is false, they stay empty and both keys are left out, which is a different body
        // from one that sends them as false or none.
        if (withFrameAndDeliveryFields) {
            info.pad_to_frame_boundary = TripleBool::TB_False;
            info.delivery_format = EM_DeliveryFormat::EM_DF_None;
        }
        return info;
    }

    static constexpr auto jsonFields()
    {
        using M = EM_AudioInfo;
        constexpr auto omit = FieldRule::OmitIfAbsent;
        return std::tuple{
            field("compression_type", &M::compression_type, omit),           // 1
            field("export_format", &M::export_format, omit),                 // 2
            field("bit_depth", &M::bit_depth, omit),                         // 3
            field("sample_rate", &M::sample_rate, omit),                     // 4
            field("pad_to_frame_boundary", &M::pad_to_frame_boundary, omit), // 5
            field("delivery_format", &M::delivery_format, omit),             // 6
        };
    }
};

} // namespace tandrel::ptsl
