// The conversions the facade's operations share: location texts and kinds, sample rates both
// ways, the user's real home folder; and the record-mode names.

#include "protools/facade/DAWFacadeFactory.h"
#include "protools/facade/ProToolsConversions.h"
#include "protools/facade/ProToolsFacade.h"
#include "protools/facade/PtslRecordModeConverter.h"

#include "support/ScopedEnvironment.h"
#include "support/LogCapture.h"
#include "FixedSessionFolder.h"
#include "core/errors/AppError.h"
#include "protools/ptsl/PtslJsonWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using namespace tandrel;

// Each location must give the same text and type three ways: the text function, the type function
// and the message built for PTSL.
TEST(ProToolsConversions, LocationTextIsTheTextOfItsKind)
{
    struct Case {
        TimelineLocation location;
        std::string text;
        ptsl::TimelineLocationType type;
    };
    // Minutes-seconds pad seconds to two digits and milliseconds to three: 0, 7, 5 becomes
    // "0:07.005"; bars-beats join with "|", samples are the bare count.
    const Case cases[] = {
        {TimelineLocation::fromBarBeat(12, 3, 480), "12|3|480", ptsl::TimelineLocationType::TLType_BarsBeats},
        {TimelineLocation::fromBarBeat(5, 1, 0), "5|1|0", ptsl::TimelineLocationType::TLType_BarsBeats},
        {TimelineLocation::fromMinutesSeconds(0, 7, 5), "0:07.005", ptsl::TimelineLocationType::TLType_MinSecs},
        {TimelineLocation::fromMinutesSeconds(1, 5, 250), "1:05.250", ptsl::TimelineLocationType::TLType_MinSecs},
        {TimelineLocation::fromSample(48000), "48000", ptsl::TimelineLocationType::TLType_Samples},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ptslLocationText(c.location), c.text);
        EXPECT_EQ(ptslLocationTypeOf(c.location), c.type) << c.text;
        const auto message = ProToolsSDKUtils::timelineLocationToPtsl(c.location);
        EXPECT_EQ(message.location, c.text);
        EXPECT_EQ(message.time_type, c.type);
    }
    // The JSON writes location before time_type, with the type as its enum name.
    EXPECT_EQ(ptsl::toCompactJson(ProToolsSDKUtils::timelineLocationToPtsl(TimelineLocation::fromBarBeat(5, 1, 0))),
              R"({"location":"5|1|0","time_type":"TLType_BarsBeats"})");
}

TEST(ProToolsConversions, EveryLocationTypeMapsByName)
{
    using P = ptsl::TimelineLocationType;
    using T = TimelineLocationType;
    const std::pair<T, P> cases[] = {
        {T::minutesSeconds, P::TLType_MinSecs}, {T::barsBeats, P::TLType_BarsBeats},
        {T::samples, P::TLType_Samples},        {T::feetFrames, P::TLType_FeetFrames},
        {T::timeCode, P::TLType_TimeCode},      {T::ticks, P::TLType_Ticks},
        {T::frames, P::TLType_Frames},          {T::seconds, P::TLType_Seconds},
    };
    // Matching the count of domain values makes a new location type without a case here fail.
    ASSERT_EQ(std::size(cases), enumValues<T>().size());
    for (const auto& [domain, ptslType] : cases)
        EXPECT_EQ(toPtslLocationType(domain), ptslType) << enumName(domain);
}

// Only 44100, 48000 and 96000 map to their own rate; any other falls back to 44100 with one log
// line each, and a mapped rate logs nothing, as the 96000 check shows.
TEST(ProToolsConversions, OnlyThreeSampleRatesArePassedOn)
{
    test::LogCapture log;
    const std::pair<SampleRate, ptsl::SampleRate> cases[] = {
        {SampleRate::rate44100, ptsl::SampleRate::SR_44100},  {SampleRate::rate48000, ptsl::SampleRate::SR_48000},
        {SampleRate::rate96000, ptsl::SampleRate::SR_96000},  {SampleRate::rate88200, ptsl::SampleRate::SR_44100},
        {SampleRate::rate176400, ptsl::SampleRate::SR_44100}, {SampleRate::rate192000, ptsl::SampleRate::SR_44100},
    };
    for (const auto& [rate, expected] : cases)
        EXPECT_EQ(ProToolsSDKUtils::toPtslSampleRate(rate), expected) << toString(rate);
    EXPECT_EQ(log.countLinesStartingWith("Unknown sample rate: 88200, defaulting to 44.1"), 1);
    EXPECT_EQ(log.countLinesStartingWith("Unknown sample rate: 176400, defaulting to 44.1"), 1);
    EXPECT_EQ(log.countLinesStartingWith("Unknown sample rate: 192000, defaulting to 44.1"), 1);
    EXPECT_EQ(log.countLinesStartingWith("Unknown sample rate: 96000"), 0);
}

// The number inside the text decides: "SR_48000" and "48000 Hz" both give 48000.
TEST(ProToolsConversions, PtslSampleRateTextsAreReadByTheNumberTheyHold)
{
    const std::pair<const char*, SampleRate> cases[] = {
        {"SR_44100", SampleRate::rate44100},   {"SR_48000", SampleRate::rate48000},
        {"SR_88200", SampleRate::rate88200},   {"SR_96000", SampleRate::rate96000},
        {"SR_176400", SampleRate::rate176400}, {"SR_192000", SampleRate::rate192000},
        {"48000 Hz", SampleRate::rate48000},
    };
    for (const auto& [text, rate] : cases)
        EXPECT_EQ(convertPtslToSampleRate(text), rate) << text;

    // An unknown text, the empty one and SR_None included, throws ArgumentError whose message ends
    // with that text.
    for (const char* text : {"SR_None", "", "SR_22050"}) {
        try {
            convertPtslToSampleRate(text);
            // Reached only when nothing was thrown; another exception type escapes and fails the
            // test.
            ADD_FAILURE() << "no error for " << text;
        } catch (const ArgumentError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Unknown PTSL sample rate: ") + text);
        }
    }
}

using test::ScopedEnvironment;

// A home inside a sandbox container under the system's user folders is cut back to that account's
// home, named by USER when USER is a plain name and by the container path when USER is unset,
// empty or holds path parts; any other home is kept, and a missing or empty HOME falls back to the
// system's user database.
TEST(ProToolsConversions, TheRealHomeLeavesTheSandboxContainerOnly)
{
    struct Case {
        std::optional<std::string> home;
        std::optional<std::string> user;
        std::string expected;
    };
    const Case cases[] = {
        {"/Users/ana/Library/Containers/com.tandrel.app/Data", "ana", "/Users/ana"},
        // USER names the account; the container folder only tells where the sandbox lives.
        {"/Users/ana/Library/Containers/com.tandrel.app/Data", "bob", "/Users/bob"},
        {"/Users/ana/Library/Containers/com.tandrel.app/Data", std::nullopt, "/Users/ana"},
        {"/Users/ana/Library/Containers/com.tandrel.app/Data", "", "/Users/ana"},
        {"/Users/ana/Library/Containers/com.tandrel.app/Data", "../../etc", "/Users/ana"},
        {"/Users/ana", "ana", "/Users/ana"},
        {"/home/ana", "ana", "/home/ana"},
        // Elsewhere a folder merely named like a container is a plain home.
        {"/home/ana/Containers", "ana", "/home/ana/Containers"},
        {"/srv/Library/Containers/x", "ana", "/srv/Library/Containers/x"},
        {"/Users/Library/Containers/x", "ana", "/Users/Library/Containers/x"},
        // Without HOME the system's user database names the home; never "/".
        {std::nullopt, "ana", systemHomeDirectory()},
        {"", "ana", systemHomeDirectory()},
    };
    for (const auto& c : cases) {
        // nullopt leaves the variable unset for the case, which the message prints as "(unset)".
        ScopedEnvironment home("HOME", c.home);
        ScopedEnvironment user("USER", c.user);
        EXPECT_EQ(getRealHomeDirectory(), c.expected) << c.home.value_or("(unset)") << " / "
                                                      << c.user.value_or("(unset)");
    }
}

// Only the exact names match: lowercase or empty text gives unknown.
TEST(ProToolsConversions, RecordModesAreReadByTheirExactNames)
{
    const std::pair<const char*, RecordMode> cases[] = {
        {"RM_Normal", RecordMode::normal},
        {"RM_Loop", RecordMode::loop},
        {"RM_Destructive", RecordMode::destructive},
        {"RM_QuickPunch", RecordMode::quickPunch},
        {"RM_TrackPunch", RecordMode::trackPunch},
        {"RM_DestructivePunch", RecordMode::destructivePunch},
        {"RM_Unknown", RecordMode::unknown},
        {"rm_normal", RecordMode::unknown},
        {"", RecordMode::unknown},
    };
    for (const auto& [text, mode] : cases)
        EXPECT_EQ(PtslRecordModeConverter::fromPtsl(text), mode) << text;
}

TEST(DAWFacadeFactory, MakesAProToolsFacadeWithTheGivenSettings)
{
    const auto facade = DAWFacadeFactory::createFacade(
        std::make_shared<test::FixedSessionFolder>("/Users/tester/Sessions"));
    // The factory's result must be the concrete ProToolsFacade.
    EXPECT_NE(dynamic_cast<ProToolsFacade*>(facade.get()), nullptr);
}

} // namespace
