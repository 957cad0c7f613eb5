/*
 * Request body of CreateSession. create fixes the template, the interleaving, the cloud flag and
 * the I/O settings, and leaves the caller to choose the name, file type, sample rate, location and
 * bit depth. create sets all eleven fields, so a created body writes eleven keys, while a
 * default-constructed body writes none.
 */
#pragma once

#include "core/json/JsonCodec.h"
#include "protools/ptsl/PtslEnums.h"

#include <optional>
#include <string>
#include <utility>

namespace tandrel::ptsl {

// Request body of CreateSession. New sessions always come from our own template, interleaved
// and local; the AAF import fields are never set.
struct CreateSessionRequestBody {
    std::optional<std::string> session_name;
    std::optional<bool> create_from_template;
    std::optional<std::string> template_group;
    std::optional<std::string> template_name;
    std::optional<FileType> file_type;
    std::optional<SampleRate> sample_rate;
    std::optional<IOSettings> input_output_settings;
    std::optional<bool> is_interleaved;
    std::optional<std::string> session_location;
    std::optional<bool> is_cloud_project;
    std::optional<BitDepth> bit_depth;

    bool operator==(const CreateSessionRequestBody&) const = default;

    // The string arguments are taken by value and moved into the body.
    static CreateSessionRequestBody create(std::string sessionName, FileType fileType, SampleRate sampleRate,
                                           std::string sessionLocation, BitDepth bitDepth)
    {
        CreateSessionRequestBody body;
        body.session_name = std::move(sessionName);
        // The session is always built from a template. The two strings below pick it, so changing
        // either one changes the template that every new session starts from.
        body.create_from_template = true;
        body.template_group = "Tandrel";
        body.template_name = "Tandrel Default";
        body.file_type = fileType;
        body.sample_rate = sampleRate;
        // A fixed setting that no caller can choose.
        body.input_output_settings = IOSettings::IO_Last;
        body.is_interleaved = true;
        body.session_location = std::move(sessionLocation);
        // Written explicitly as false, so the key is sent rather than omitted, as it would be if
        // left empty.
        body.is_cloud_project = false;
        body.bit_depth = bitDepth;
        return body;
    }

    static constexpr auto jsonFields()
    {
        using M = CreateSessionRequestBody;
        constexpr auto omit = FieldRule::OmitIfAbsent;
        return std::tuple{
            field("session_name", &M::session_name, omit),                   // 1
            field("create_from_template", &M::create_from_template, omit),   // 2
            field("template_group", &M::template_group, omit),               // 3
            field("template_name", &M::template_name, omit),                 // 4
            field("file_type", &M::file_type, omit),                         // 5
            field("sample_rate", &M::sample_rate, omit),                     // 6
            field("input_output_settings", &M::input_output_settings, omit), // 7
            field("is_interleaved", &M::is_interleaved, omit),               // 8
            field("session_location", &M::session_location, omit),           // 9
            field("is_cloud_project", &M::is_cloud_project, omit),           // 10
            field("bit_depth", &M::bit_depth, omit),                         // 13
        };
    }
};

} // namespace tandrel::ptsl
