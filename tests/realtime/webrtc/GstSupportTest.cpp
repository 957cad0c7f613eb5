/*
 * Tests two GStreamer helpers: loudestLinearRms, which reads a "level" message's rms channels, and
 * isValidSdp. The levelMessage helper builds the structure a level element would post, so levels
 * can be checked without a pipeline.
 */
#include "realtime/webrtc/GstSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tandrel::realtime::gst {
namespace {

// A "level" message's structure with these decibel values as its "rms" channels.
GstStructure* levelMessage(const std::vector<double>& decibels)
{
    // GValueArray is deprecated in GLib, but the rms field is built with it here.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GValueArray* channels = g_value_array_new(static_cast<guint>(decibels.size()));
    for (double db : decibels) {
        GValue value = G_VALUE_INIT;
        g_value_init(&value, G_TYPE_DOUBLE);
        g_value_set_double(&value, db);
        g_value_array_append(channels, &value);
        g_value_unset(&value);
    }
    // gst_structure_new copies the array into the structure, so the local array is freed right
    // after.
    GstStructure* s = gst_structure_new("level", "rms", g_value_array_get_type(), channels, nullptr);
    g_value_array_free(channels);
    G_GNUC_END_IGNORE_DEPRECATIONS
    return s;
}

TEST(GstSupport, TheLoudestChannelIsTheLevelAndNonNumbersAreSilence)
{
    ensureInitialised();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<double> decibels;
        double level;
    };
    // Decibels become linear amplitude as 10^(dB/20): 0 dB gives 1.0 and -20 dB gives 0.1. The
    // loudest channel wins, and NaN, infinities and an empty list count as silence.
    const std::vector<Case> cases = {
        {{0.0}, 1.0},
        {{-20.0}, 0.1},
        {{-40.0, -20.0}, 0.1},   // the louder channel
        {{-inf}, 0.0},           // digital silence
        {{nan}, 0.0},
        {{inf}, 0.0},
        {{nan, -20.0}, 0.1},
        {{}, 0.0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        GstStructure* s = levelMessage(cases[i].decibels);
        EXPECT_NEAR(loudestLinearRms(s), cases[i].level, 1e-9) << "case " << i;
        gst_structure_free(s);
    }
    // A structure without an rms field also reads as silence.
    GstStructure* noRms = gst_structure_new_empty("level");
    EXPECT_EQ(loudestLinearRms(noRms), 0.0);
    gst_structure_free(noRms);
}

TEST(GstSupport, OnlyASessionDescriptionWithMediaIsSdp)
{
    ensureInitialised();
    // Session-level lines alone are not enough; only text with a media section counts as SDP.
    const std::string minimal = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n";
    EXPECT_TRUE(isValidSdp(minimal + "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\nc=IN IP4 0.0.0.0\r\n"));
    EXPECT_FALSE(isValidSdp(minimal));                  // no media section
    EXPECT_FALSE(isValidSdp("this is not a session description"));
    EXPECT_FALSE(isValidSdp(""));
    EXPECT_FALSE(isValidSdp("{\"error\":\"bad offer\"}"));
}

} // namespace
} // namespace tandrel::realtime::gst
