// Reading a clip-list answer straight from its text gives exactly the clips of the JSON tree
// road, and refuses every answer that road would judge (so the facade reports it as before).

#include "protools/facade/ClipListDecoder.h"

#include "core/json/Json.h"

#include <gtest/gtest.h>

namespace tandrel::test {
namespace {

// The clips the JSON tree gives for the answer.
std::vector<Json> viaTree(const std::string& answer)
{
    std::vector<Json> out;
    const auto json = Json::parse(answer);
    // A missing clip_list and a null one both give no clips, matching the {} and null answers in
    // the first test.
    const auto* list = json::find(json, "clip_list");
    if (list && !list->is_null())
        for (const auto& item : *list)
            out.push_back(Clip::fromJson(item).toJson());
    return out;
}

// Turns decoded clips into JSON so they can be compared with viaTree's output item by item, in
// order.
std::vector<Json> asJson(const std::vector<Clip>& clips)
{
    std::vector<Json> out;
    for (const auto& clip : clips)
        out.push_back(clip.toJson());
    return out;
}

// kFull covers several cases at once: escapes and a non-ASCII character in the name, point keys in
// either order, an unknown time type, timestamps that have a location and no position, and a null
// source point. It also has a key the decoder must ignore and a position of 9007199254740993
// (2^53+1), which a double cannot hold exactly.
const char* kFull = R"({"clip_id":"c1","clip_full_name":"Gtr \"Lead\" \u00e4\n","clip_root_name":"Gtr",
  "start_point":{"time_type":"TLType_Samples","position":48000},
  "end_point":{"position":96000,"time_type":"BTType_Ticks"},
  "sync_point":{"time_type":"TLType_Whatever","position":-5},
  "original_timestamp_point":{"time_type":"TLType_MinSecs","location":"0:01.000"},
  "user_timestamp_point":{"location":"1|1|000"},
  "clip_type":"CType_MIDI","file_id":"f-9",
  "src_start_point":{"time_type":"TLType_Samples","position":9007199254740993},
  "src_end_point":null,"transpose_semitones":-12,"transpose_cents":7,"extra":[1,{"a":2}]})";

// kSparse keeps only the required keys, with null or missing time types, empty text, and a null
// clip type and file id; the refusal test edits it one piece at a time.
const char* kSparse = R"({"clip_id":"c2","clip_full_name":"","clip_root_name":"x",
  "start_point":{"time_type":null,"position":0},"end_point":{"position":1},"sync_point":{"position":2},
  "original_timestamp_point":{"location":""},"user_timestamp_point":{"location":"u"},
  "clip_type":null,"file_id":null})";

TEST(ClipListDecoderTest, GivesTheClipsOfTheJsonTree)
{
    const std::vector<std::string> answers{
        std::string(R"({"clip_list":[)") + kFull + "," + kSparse + "]}",
        std::string(R"({"other":1,"clip_list":[)") + kSparse + "]}",
        R"({"clip_list":[]})",
        R"({"clip_list":null})",
        R"({})",
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer);
        const auto clips = decodeClipListText(answer);
#ifdef TANDREL_HAVE_SIMDJSON
        // With simdjson, every answer here, even {} and a null list, must decode, and to the same
        // clips as the tree road.
        ASSERT_TRUE(clips.has_value());
        EXPECT_EQ(asJson(*clips), viaTree(answer));
#else
        // Built without simdjson, the decoder gives no value even for these good answers.
        EXPECT_FALSE(clips.has_value());
#endif
    }
}

TEST(ClipListDecoderTest, RefusesWhatTheOrdinaryRoadJudges)
{
    const std::string clip = kSparse;
    // withClip swaps one exact piece of kSparse and wraps the result as a one-clip answer; the
    // EXPECT_NE flags a piece that no longer matches, for which replace would throw.
    const auto withClip = [&](const std::string& from, const std::string& to) {
        auto changed = clip;
        const auto at = changed.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        changed.replace(at, from.size(), to);
        return R"({"clip_list":[)" + changed + "]}";
    };
    // Each case must make the text decoder give no value. The cases are bad syntax, a wrong kind
    // at each level, a missing or mistyped required field, a position of 18446744073709551615
    // (2^64-1, beyond a signed 64-bit value), and a key repeated inside a clip or at the top.
    const std::vector<std::pair<const char*, std::string>> cases{
        {"not JSON", R"({"clip_list":[)"},
        {"empty text", ""},
        {"trailing text", R"({"clip_list":[]} x)"},
        {"answer is a list", "[]"},
        {"list is an object", R"({"clip_list":{}})"},
        {"item is a text", R"({"clip_list":["c"]})"},
        {"missing id", withClip(R"("clip_id":"c2",)", "")},
        {"null id", withClip(R"("clip_id":"c2")", R"("clip_id":null)")},
        {"id is a number", withClip(R"("clip_id":"c2")", R"("clip_id":2)")},
        {"real position", withClip(R"("position":0)", R"("position":1.5)")},
        {"text position", withClip(R"("position":0)", R"("position":"0")")},
        {"position past 64 bits", withClip(R"("position":0)", R"("position":18446744073709551615)")},
        {"time type is a number", withClip(R"("time_type":null)", R"("time_type":5)")},
        {"missing start", withClip(R"("start_point":{"time_type":null,"position":0},)", "")},
        {"source point is a number", withClip(R"("file_id":null)", R"("file_id":null,"src_start_point":3)")},
        {"file id is a number", withClip(R"("file_id":null)", R"("file_id":4)")},
        {"missing location", withClip(R"({"location":"u"})", "{}")},
        {"repeated key", withClip(R"("clip_id":"c2")", R"("clip_id":"c2","clip_id":"c3")")},
        {"repeated list", R"({"clip_list":[],"clip_list":[]})"},
    };
    for (const auto& [name, answer] : cases) {
        SCOPED_TRACE(name);
        // Refusal shows as an empty optional; a throw would fail the test instead.
        EXPECT_FALSE(decodeClipListText(answer).has_value()) << answer;
    }
}

} // namespace
} // namespace tandrel::test
