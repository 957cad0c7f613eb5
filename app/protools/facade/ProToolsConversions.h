#pragma once

#include "core/paths/RealHome.h" // getRealHomeDirectory, shared with the application settings
#include "daw/values/SampleRate.h"
#include "daw/values/TimelineLocation.h"
#include "daw/values/TimelineLocationType.h"
#include "protools/ptsl/PtslEnums.h"
#include "protools/ptsl/TimelineLocation.h"

#include <string>
#include <string_view>

// Conversions between the DAW layer's values and what PTSL takes or answers, shared by the
// facade's operation files.
namespace tandrel {

// The PTSL text of a location, which is its own text form: "5|1|0", "1:05.250", "48000".
std::string ptslLocationText(const TimelineLocation& location);

// The PTSL counting kind of a domain kind, by name (barsBeats gives TLType_BarsBeats).
ptsl::TimelineLocationType toPtslLocationType(TimelineLocationType type);

// The PTSL counting kind of a location value: that of its kind.
ptsl::TimelineLocationType ptslLocationTypeOf(const TimelineLocation& location);

class ProToolsSDKUtils {
public:
    // The PTSL TimelineLocation message: the location text and its kind.
    static ptsl::TimelineLocation timelineLocationToPtsl(const TimelineLocation& location);

    // 44.1, 48 and 96 kHz map; any other rate is logged and sent as 44.1 kHz.
    static ptsl::SampleRate toPtslSampleRate(SampleRate rate);
};

// The first of 44100, 48000, 88200, 96000, 176400, 192000 that the text contains ("SR_48000"
// gives rate48000); raises ArgumentError "Unknown PTSL sample rate: <text>" when none does.
SampleRate convertPtslToSampleRate(std::string_view text);

} // namespace tandrel
