/*
 * Turns the domain's bounce and mix-export parameters into PTSL request messages. Small converters
 * map each domain enum to its PTSL counterpart, and each falls back to a fixed value for anything
 * outside its cases. Locations and sample rates go through ProToolsSDKUtils, so an unknown
 * location kind raises ArgumentError while building a body.
 */
#include "ExportRequestBuilders.h"

#include "ProToolsConversions.h"

namespace tandrel {

// bit32Float and any value outside the three enumerators both fall through to Bit32Float.
ptsl::BitDepth toPtslBitDepth(BitDepth depth)
{
    switch (depth) {
    case BitDepth::bit16: return ptsl::BitDepth::Bit16;
    case BitDepth::bit24: return ptsl::BitDepth::Bit24;
    case BitDepth::bit32Float: break;
    }
    return ptsl::BitDepth::Bit32Float;
}

// Every format other than aiff, whatever it is, is sent as WAV.
ptsl::EM_FileType toPtslBounceFileType(SessionAudioFormat format)
{
    return format == SessionAudioFormat::aiff ? ptsl::EM_FileType::EMFType_AIFF : ptsl::EM_FileType::EMFType_WAV;
}

ptsl::EM_FileType toPtslExportFileType(ExportAudioFormat format)
{
    switch (format) {
    case ExportAudioFormat::wav: return ptsl::EM_FileType::EMFType_WAV;
    case ExportAudioFormat::aiff: return ptsl::EM_FileType::EMFType_AIFF;
    case ExportAudioFormat::mp3: return ptsl::EM_FileType::EMFType_MP3;
    case ExportAudioFormat::m4a: return ptsl::EM_FileType::EMFType_M4A;
    }
    // Reached only for a value outside the four enumerators, which is then sent as WAV.
    return ptsl::EM_FileType::EMFType_WAV;
}

ptsl::EM_SourceType toPtslSourceType(ExportAudioSourceType type)
{
    switch (type) {
    case ExportAudioSourceType::physicalOut: return ptsl::EM_SourceType::EMSType_PhysicalOut;
    case ExportAudioSourceType::bus: return ptsl::EM_SourceType::EMSType_Bus;
    case ExportAudioSourceType::output: return ptsl::EM_SourceType::EMSType_Output;
    }
    // Reached only for a value outside the three enumerators, which is then sent as a physical
    // output.
    return ptsl::EM_SourceType::EMSType_PhysicalOut;
}

// Only TB_True and TB_False are produced; a bool has no third state to send.
ptsl::TripleBool toTripleBool(bool value)
{
    return value ? ptsl::TripleBool::TB_True : ptsl::TripleBool::TB_False;
}

ptsl::BounceTrackRequestBody createBounceTrackRequestBody(const TrackBounceParams& params, const std::string& trackId)
{
    // A bounce sends EF_None as its export format and true as the last flag. A sample rate other
    // than 44.1, 48 or 96 kHz is logged and sent as 44.1 kHz.
    auto audioInfo = ptsl::EM_AudioInfo::create(ptsl::ExportFormat::EF_None, toPtslBitDepth(params.bitDepth),
                                                ProToolsSDKUtils::toPtslSampleRate(params.sampleRate), true);
    // The destination is a directory, params.outputDirectory, with default import options. Whether
    // the file is imported after the bounce follows params.importAfterBounce.
    auto locationInfo = ptsl::EM_LocationInfo::create(toTripleBool(params.importAfterBounce),
                                                      ptsl::EM_ImportOptions::create(),
                                                      ptsl::EM_FileDestination::EM_FD_Directory,
                                                      params.outputDirectory);
    return ptsl::BounceTrackRequestBody::create(
        params.fileName, toPtslBounceFileType(params.fileFormat), std::move(audioInfo), std::move(locationInfo),
        toTripleBool(params.offlineBounce), trackId, ProToolsSDKUtils::timelineLocationToPtsl(params.startLocation),
        ProToolsSDKUtils::timelineLocationToPtsl(params.endLocation));
}

ptsl::ExportMixRequestBody createExportMixRequestBody(const ExportMixParameters& parameters)
{
    // interleaved true gives EF_Interleaved and false gives EF_Mono. The last flag is false, the
    // opposite of the bounce body.
    auto audioInfo = ptsl::EM_AudioInfo::create(
        parameters.interleaved ? ptsl::ExportFormat::EF_Interleaved : ptsl::ExportFormat::EF_Mono,
        toPtslBitDepth(parameters.bitDepth), ProToolsSDKUtils::toPtslSampleRate(parameters.sampleRate), false);
    // A mix export never imports the result and always goes to the session folder, so it has no
    // import options and no directory.
    auto locationInfo = ptsl::EM_LocationInfo::create(ptsl::TripleBool::TB_False, std::nullopt,
                                                      ptsl::EM_FileDestination::EM_FD_SessionFolder, std::nullopt);
    std::vector<ptsl::EM_SourceInfo> sources;
    sources.reserve(parameters.audioSources.size());
    // The sources keep the order of parameters.audioSources. An empty list gives an empty sources
    // vector.
    for (const auto& source : parameters.audioSources)
        sources.push_back(ptsl::EM_SourceInfo::create(toPtslSourceType(source.type), source.name));
    std::optional<ptsl::AudioEncodingOptions> encoding;
    // Only MP3 gets encoding options, and those are whatever MP3EncodingOptions::create sets by
    // default. Every other format sends none.
    if (parameters.fileFormat == ExportAudioFormat::mp3)
        encoding = ptsl::AudioEncodingOptions::create(ptsl::MP3EncodingOptions::create());
    return ptsl::ExportMixRequestBody::create(
        parameters.name, toPtslExportFileType(parameters.fileFormat), std::move(audioInfo), std::move(locationInfo),
        toTripleBool(parameters.offlineBounce), std::move(sources), std::move(encoding),
        ProToolsSDKUtils::timelineLocationToPtsl(parameters.startTime),
        ProToolsSDKUtils::timelineLocationToPtsl(parameters.endTime));
}

} // namespace tandrel
