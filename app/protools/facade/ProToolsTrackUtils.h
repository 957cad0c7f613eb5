#pragma once

#include "core/json/Json.h"
#include "daw/values/Timebase.h"
#include "daw/values/Track.h"
#include "daw/values/TrackFormat.h"
#include "daw/values/TrackType.h"
#include "protools/ptsl/PtslEnums.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Track conversions between the domain and Pro Tools (PTSL names and the AppleScript files'
// words), the readers of a listed track, and the track-name suffix rules.
namespace tandrel {

// The word our AppleScript files use for a track type: "Audio", "MIDI Track", "Aux Track",
// "Inst Track"; any other type is passed as its own name (master) and logged as unknown.
std::string scriptTrackType(TrackType type);

// The PTSL type a track is created with. unknown and routingFolder go out as audio (logged);
// group goes out as a routing folder.
ptsl::TrackType toPtslTrackType(TrackType type);
// mono and stereo; anything else is logged and sent as mono.
ptsl::TrackFormat toPtslTrackFormat(TrackFormat format);
// samples and ticks; anything else is logged and sent as ticks.
ptsl::TrackTimebase toPtslTrackTimeBase(Timebase timebase);

// The type of a listed track, by exact PTSL name; anything else (master and no name included) is
// logged and reads as unknown.
TrackType convertFromPTSLTrackType(const std::optional<std::string>& ptslName);

// True when the text names a value of PTSL's TrackFormat / TrackTimebase.
bool isPtslTrackFormatName(std::string_view name);
bool isPtslTrackTimebaseName(std::string_view name);
// A PTSL format or timebase name read from a listing: mono/stereo and samples/ticks map, any
// other value is logged and reads as unknown.
TrackFormat fromPtslTrackFormat(std::string_view ptslName);
Timebase fromPtslTrackTimeBase(std::string_view ptslName);

// Readers of a listed track's attributes, which arrive as booleans or as texts. nullptr is an
// absent attribute.
// A boolean as it is; a text when it is "true" in any case; anything else false.
bool toBool(const Json* value);
// A boolean as it is; the texts "SetExplicitly" and "true" exactly; anything else false.
bool boolFromTrackAttributeState(const Json* value);

// One item of GetTrackList's track_list. Raises when the item cannot be read: not an object, a
// format or timebase that is missing or no PTSL name, a text member of another type.
Track trackFromPtsl(const Json& item);

// True when the name is the base itself or the base followed by " (<digits>)". The base is
// taken literally, case-sensitively.
bool isMatchingTrack(std::string_view name, std::string_view base);
// The number in the " (<digits>)" suffix of a matching name; 0 for the base itself, for a name
// that does not match, or for digits that do not fit an integer.
std::int64_t trackSuffixIndex(std::string_view name, std::string_view base);

// The folder of the application's track presets (not created here). Raises StateError when the
// platform gives no absolute Documents folder.
std::string getYoxPresetRoot();

} // namespace tandrel
