#pragma once

#include "daw/values/BitDepth.h"
#include "daw/values/ExportAudioFormat.h"
#include "daw/values/ExportAudioSourceType.h"
#include "daw/values/ExportMixParameters.h"
#include "daw/values/SessionAudioFormat.h"
#include "daw/values/TrackBounceParams.h"
#include "protools/ptsl/PtslMessages.h"

#include <string>

// The request bodies of the bounce and the mix export, and the value conversions they use.
namespace tandrel {

ptsl::BitDepth toPtslBitDepth(BitDepth depth);
ptsl::EM_FileType toPtslBounceFileType(SessionAudioFormat format);
ptsl::EM_FileType toPtslExportFileType(ExportAudioFormat format);
ptsl::EM_SourceType toPtslSourceType(ExportAudioSourceType type);
ptsl::TripleBool toTripleBool(bool value);

// The bounce of the track with PTSL id `trackId` into params.outputDirectory.
ptsl::BounceTrackRequestBody createBounceTrackRequestBody(const TrackBounceParams& params, const std::string& trackId);

// The mix export into the session folder; MP3 carries its encoding options (320 kbps, highest
// quality), other formats none.
ptsl::ExportMixRequestBody createExportMixRequestBody(const ExportMixParameters& parameters);

} // namespace tandrel
