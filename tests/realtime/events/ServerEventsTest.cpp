/*
 * Tests how realtime server frames are decoded. decodeServerFrame turns frame text into an
 * OpenAiMessageServer, a variant with one class per event type. The tests check the result against
 * the stock path (Json::parse plus fromJson), against fixed text forms and against a toJson round
 * trip. A fixture supplies one frame per type in the variant's order. A table of malformed frames
 * decides which problems must surface as JsonReadException (trouble with "type") and which as
 * FormatError (shape, size, depth or field trouble). Further tests cover size and depth caps, very
 * wide objects, lenient reads, equality, hashing and the filtered function-call view of a finished
 * response.
 */
#include "realtime/events/ServerEvents.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tandrel {
namespace {

// Reads the whole fixture file into a string and parses it. The directory comes from the
// TANDREL_REALTIME_FIXTURES macro, which must be defined for this file to compile.
Json fixtureEvents()
{
    std::ifstream in(std::string(TANDREL_REALTIME_FIXTURES) + "/server_events.json");
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

// The text form of each fixture event, in the fixture's order (the reader's order of types).
const char* const expectedTexts[] = {
    "OpenAiMessageServer.error(eventId: e1, error: OpenAiError(code: bad, message: Oops, param: null, type: "
    "invalid_request_error))",
    "OpenAiMessageServer.sessionCreated(eventId: e2, session: OpenAiSession(id: s1, object: realtime.session, model: "
    "gpt-realtime, modalities: [text], instructions: null, voice: alloy, inputAudioFormat: null, outputAudioFormat: "
    "null, inputAudioTranscription: null, turnDetection: OpenAiTurnDetection(type: semantic_vad, threshold: null, "
    "prefixPaddingMs: null, silenceDurationMs: null), tools: [], toolChoice: null, temperature: 0.8, "
    "maxResponseOutputTokens: inf, speed: null, tracing: null))",
    "OpenAiMessageServer.sessionUpdated(eventId: e3, session: OpenAiSession(id: s1, object: null, model: null, "
    "modalities: [], instructions: Be brief, voice: null, inputAudioFormat: null, outputAudioFormat: null, "
    "inputAudioTranscription: OpenAiInputAudioTranscription(model: whisper-1), turnDetection: null, tools: "
    "[OpenAiTool(type: function, name: play, description: Starts playback, parameters: {type: object, properties: "
    "{bars: {type: integer}}, required: [bars]})], toolChoice: auto, temperature: null, maxResponseOutputTokens: "
    "null, speed: 1.0, tracing: null))",
    "OpenAiMessageServer.conversationCreated(eventId: e4, conversation: OpenAiConversation(id: c1, object: "
    "realtime.conversation))",
    "OpenAiMessageServer.conversationItemCreated(eventId: e5, item: OpenAiItem(id: i1, object: realtime.item, type: "
    "message, status: completed, role: user, content: [OpenAiContent(type: input_text, text: Hello, audio: null, "
    "transcript: null)], functionCallId: null, name: null, arguments: null, audio: null, transcript: null))",
    "OpenAiMessageServer.conversationItemRetrieved(eventId: e6, item: OpenAiItem(id: i2, object: null, type: "
    "function_call_output, status: null, role: null, content: null, functionCallId: call_1, name: null, arguments: "
    "null, audio: null, transcript: null))",
    "OpenAiMessageServer.conversationItemInputAudioTranscriptionCompleted(eventId: e7, itemId: i1, contentIndex: 0, "
    "transcript: Play the song)",
    "OpenAiMessageServer.conversationItemInputAudioTranscriptionDelta(eventId: e8, itemId: i1, contentIndex: null, "
    "delta: Pla)",
    "OpenAiMessageServer.conversationItemInputAudioTranscriptionFailed(eventId: e9, itemId: i1, contentIndex: 0, "
    "error: OpenAiError(code: null, message: No audio, param: null, type: null))",
    "OpenAiMessageServer.conversationItemTruncated(eventId: e10, itemId: i1, contentIndex: 0, audioEndMs: 1500)",
    "OpenAiMessageServer.conversationItemDeleted(eventId: e11, itemId: i1)",
    "OpenAiMessageServer.inputAudioBufferCommitted(eventId: e12, itemId: i1)",
    "OpenAiMessageServer.inputAudioBufferCleared(eventId: null)",
    "OpenAiMessageServer.inputAudioBufferSpeechStarted(eventId: e14, audioStartMs: 100, itemId: i1)",
    "OpenAiMessageServer.inputAudioBufferSpeechStopped(eventId: e15, audioEndMs: 900, itemId: i1)",
    "OpenAiMessageServer.responseCreated(eventId: e16, response: OpenAiResponse(id: r1, object: realtime.response, "
    "status: in_progress, output: [], usage: null))",
    "OpenAiMessageServer.responseDone(eventId: e17, response: OpenAiResponse(id: r1, object: realtime.response, "
    "status: completed, output: [OpenAiItem(id: i3, object: null, type: function_call, status: null, role: null, "
    "content: null, functionCallId: call_1, name: play, arguments: {\"bars\":4}, audio: null, transcript: null)], "
    "usage: OpenAiUsage(totalTokens: 120, inputTokens: 100, outputTokens: 20, inputTokenDetails: "
    "OpenAiTokenDetails(cachedTokens: 64, textTokens: 80, audioTokens: 20, cachedTokensDetails: "
    "OpenAiCachedTokenDetails(textTokens: 64, audioTokens: 0)), outputTokenDetails: OpenAiTokenDetails(cachedTokens: "
    "null, textTokens: 20, audioTokens: 0, cachedTokensDetails: null))))",
    "OpenAiMessageServer.responseOutputItemAdded(eventId: e18, responseId: r1, outputIndex: 0, item: OpenAiItem(id: "
    "i3, object: null, type: message, status: null, role: assistant, content: [], functionCallId: null, name: null, "
    "arguments: null, audio: null, transcript: null))",
    "OpenAiMessageServer.responseOutputItemDone(eventId: e19, responseId: r1, outputIndex: 0, item: OpenAiItem(id: "
    "i3, object: null, type: message, status: null, role: assistant, content: [OpenAiContent(type: text, text: Done, "
    "audio: null, transcript: null)], functionCallId: null, name: null, arguments: null, audio: null, transcript: "
    "null))",
    "OpenAiMessageServer.responseContentPartAdded(eventId: e20, responseId: r1, itemId: i1, outputIndex: 0, "
    "contentIndex: 1, part: OpenAiContent(type: audio, text: null, audio: null, transcript: Hi))",
    "OpenAiMessageServer.responseContentPartDone(eventId: e21, responseId: r1, itemId: i1, outputIndex: 0, "
    "contentIndex: 1)",
    "OpenAiMessageServer.responseTextDelta(eventId: e22, responseId: r1, itemId: i1, outputIndex: 0, contentIndex: "
    "null, delta: Hel)",
    "OpenAiMessageServer.responseTextDone(eventId: e23, responseId: r1, itemId: i1, outputIndex: 0, contentIndex: 1, "
    "text: Hello there)",
    "OpenAiMessageServer.responseAudioTranscriptDelta(eventId: e24, responseId: r1, itemId: i1, outputIndex: 0, "
    "contentIndex: 1, delta: Hel)",
    "OpenAiMessageServer.responseAudioTranscriptDone(eventId: e25, responseId: r1, itemId: i1, outputIndex: 0, "
    "contentIndex: 1, transcript: Hello there)",
    "OpenAiMessageServer.responseAudioDelta(eventId: e26, responseId: r1, itemId: i1, outputIndex: 0, contentIndex: "
    "1, delta: AAAA)",
    "OpenAiMessageServer.responseAudioDone(eventId: e27, responseId: r1, itemId: i1, outputIndex: 0, contentIndex: 1)",
    "OpenAiMessageServer.responseFunctionCallArgumentsDelta(eventId: e28, responseId: r1, itemId: i3, outputIndex: 2, "
    "contentIndex: null, functionCallId: call_1, delta: {\"ba)",
    "OpenAiMessageServer.responseFunctionCallArgumentsDone(eventId: e29, responseId: r1, itemId: i3, outputIndex: 0, "
    "contentIndex: null, functionCallId: call_1, arguments: {\"bars\":4})",
    "OpenAiMessageServer.transcriptionSessionUpdated(eventId: e30, transcriptionSession: "
    "OpenAiInputAudioTranscription(model: whisper-1))",
    "OpenAiMessageServer.rateLimitsUpdated(eventId: e31, rateLimits: [{name: requests, limit: 1000, remaining: 999, "
    "reset_seconds: 0.06}, {name: tokens, limit: 50000, remaining: 49000, reset_seconds: 1}])",
    "OpenAiMessageServer.outputAudioBufferStarted(eventId: e32, responseId: r1, itemId: null, outputIndex: null, "
    "contentIndex: null)",
    "OpenAiMessageServer.outputAudioBufferStopped(eventId: e33, responseId: r1, itemId: i3, outputIndex: 0, "
    "contentIndex: 0)",
    "OpenAiMessageServer.outputAudioBufferCleared(eventId: e34)",
};

// Walks the fixture and expectedTexts side by side, so element i of each must be variant
// alternative i. Adding an event type means extending the variant, the fixture and the table
// together, and the three size checks enforce this before the loop runs.
TEST(ServerEvents, FixtureOfEveryTypeDecodesToItsTextForm)
{
    const Json events = fixtureEvents();
    constexpr auto count = std::variant_size_v<OpenAiMessageServer::Event>;
    // Pinned at 34 so that a new alternative fails here first, rather than as a shifted-index
    // mismatch inside the loop.
    ASSERT_EQ(count, 34u);
    ASSERT_EQ(events.size(), count);
    ASSERT_EQ(std::size(expectedTexts), count);
    for (std::size_t i = 0; i < count; ++i) {
        const Json& frame = events[i];
        // Labels any failure in this iteration with the frame's type text, which is easier to read
        // than the index.
        SCOPED_TRACE(frame["type"].get<std::string>());
        // Goes through dump() so that decodeServerFrame's own parser reads the frame from text,
        // not from the already parsed Json.
        const auto event = decodeServerFrame(frame.dump());
        EXPECT_EQ(event.event().index(), i); // one class per type, in the reader's order
        EXPECT_EQ(event.toString(), expectedTexts[i]);
        // type() must echo the wire text exactly, for example "error" for alternative 0.
        EXPECT_EQ(event.type(), frame["type"].get<std::string>());
        // The bounded frame parser builds the same document as the stock one.
        EXPECT_EQ(event.toJson(), OpenAiMessageServer::fromJson(frame).toJson());

        // The written form: "event_id" first, "type" last; read back it is the same event.
        const Json written = event.toJson();
        // Relies on Json keeping members in insertion order, which
        // FrameParserKeepsTheStockParsersReading also checks. written always holds at least
        // event_id and type, so --end() below is valid.
        EXPECT_EQ(written.begin().key(), "event_id");
        EXPECT_EQ((--written.end()).key(), "type");
        const auto again = OpenAiMessageServer::fromJson(written);
        // Round trip: equality, hash and the rewritten document must all match. A field that is
        // written but not read back, or read but not written, fails here.
        EXPECT_EQ(again, event);
        EXPECT_EQ(again.hash(), event.hash());
        EXPECT_EQ(again.toJson(), written);
    }
}

// Pins the exact written text where it differs from the input. Absent optional fields come out as
// null, members the class does not hold are dropped, and free-form rate-limit objects are kept
// verbatim.
TEST(ServerEvents, WrittenFormsKeepTheirKeysOnly)
{
    const auto written = [](const char* frame) { return decodeServerFrame(frame).toJson().dump(); };
    EXPECT_EQ(written(R"({"type":"input_audio_buffer.cleared"})"),
              R"({"event_id":null,"type":"input_audio_buffer.cleared"})");
    // content_index was absent from the input but is written as null between output_index and
    // delta, so every declared field is emitted in a fixed order.
    EXPECT_EQ(written(R"({"type":"response.text.delta","response_id":"r","item_id":"i","output_index":1,"delta":"d"})"),
              R"({"event_id":null,"response_id":"r","item_id":"i","output_index":1,"content_index":null,"delta":"d","type":"response.text.delta"})");
    // The content_part.done class holds no part (see its fixture text), so the input's part member
    // is gone from the written form.
    EXPECT_EQ(
        written(R"({"type":"response.content_part.done","response_id":"r","item_id":"i","output_index":0,"content_index":0,"part":{"type":"text"}})"),
        R"({"event_id":null,"response_id":"r","item_id":"i","output_index":0,"content_index":0,"type":"response.content_part.done"})");
    EXPECT_EQ(written(R"({"type":"response.done","event_id":"e","response":{"id":"r","object":"o","status":"s","output":[]}})"),
              R"({"event_id":"e","response":{"id":"r","object":"o","status":"s","output":[],"usage":null},"type":"response.done"})");
    // prompt is not a field of the transcription session, so only model survives.
    EXPECT_EQ(written(R"({"type":"transcription_session.updated","transcription_session":{"model":"m","prompt":"p"}})"),
              R"({"event_id":null,"transcription_session":{"model":"m"},"type":"transcription_session.updated"})");
    EXPECT_EQ(written(R"({"type":"rate_limits.updated","rate_limits":[]})"),
              R"({"event_id":null,"rate_limits":[],"type":"rate_limits.updated"})");
    // Rate-limit entries are held as raw Json, so b stays before a and the nested array and null
    // come back untouched.
    EXPECT_EQ(written(R"({"type":"rate_limits.updated","rate_limits":[{"b":[1,{"c":null}],"a":2.5}]})"),
              R"({"event_id":null,"rate_limits":[{"b":[1,{"c":null}],"a":2.5}],"type":"rate_limits.updated"})");
}

// max_response_output_tokens is either an integer or the text "inf". toString shows it unquoted,
// but toJson writes it in its original JSON kind: 4096 stays a number and "inf" stays a string.
TEST(ServerEvents, TheTokenLimitIsACountOrTheTextInfAndIsWrittenAsItCame)
{
    // given is the JSON text spliced into the frame; shown is what toString yields for it.
    for (const auto& [given, shown] : {std::pair<std::string, std::string>{"4096", "4096"}, {"\"inf\"", "inf"}}) {
        SCOPED_TRACE(given);
        const auto event = decodeServerFrame(R"({"type":"session.updated","session":{"max_response_output_tokens":)"
                                             + given + "}}");
        const auto* updated = event.as<OpenAiMessageServerSessionUpdated>();
        ASSERT_NE(updated, nullptr);
        ASSERT_TRUE(updated->session.maxResponseOutputTokens.has_value());
        EXPECT_EQ(updated->session.maxResponseOutputTokens->toString(), shown);
        // The trailing comma pins the whole field value, so for example 40960 would not pass as
        // 4096.
        EXPECT_NE(event.toString().find("maxResponseOutputTokens: " + shown + ","), std::string::npos);
        EXPECT_EQ(event.toJson()["session"]["max_response_output_tokens"].dump(), given);
        EXPECT_EQ(OpenAiMessageServer::fromJson(event.toJson()), event);
    }
}

// The transcription session is accepted under "session" or "transcription_session", and both
// spellings decode to equal events.
TEST(ServerEvents, TheTranscriptionSessionIsReadUnderEitherKey)
{
    const auto under = [](const char* key) {
        return decodeServerFrame(std::string(R"({"type":"transcription_session.updated",")") + key
                                 + R"(":{"model":"m","input_audio_format":"pcm16"}})");
    };
    const auto published = under("session");
    const auto older = under("transcription_session");
    EXPECT_EQ(published, older);
    EXPECT_EQ(published.as<OpenAiMessageServerTranscriptionSessionUpdated>()->transcriptionSession.model, "m");
}

// An unrecognised textual type throws UnknownServerEventType carrying that text, so a caller can
// tell a newer event kind apart. A non-text type must not be reported that way.
TEST(ServerEvents, AnUnknownTextualTypeNamesItself)
{
    try {
        decodeServerFrame(R"({"type":"conversation.item.added","item":{}})");
        FAIL() << "decoded";
    } catch (const UnknownServerEventType& e) {
        EXPECT_EQ(e.eventType(), "conversation.item.added");
    }
    // A type that is no text is a broken frame, not a newer kind.
    EXPECT_THROW(
        {
            try {
                // 7 is a number, so this is a broken frame. The inner catch fails the test if the
                // exception is the unknown-type kind, and EXPECT_THROW then requires a
                // JsonReadException.
                decodeServerFrame(R"({"type":7})");
            } catch (const UnknownServerEventType&) {
                FAIL() << "taken for a newer kind";
            }
        },
        JsonReadException);
}

// unknownType covers every JsonReadException about the type member (missing, null, wrong case,
// non-text or unrecognised); format covers every FormatError.
enum class Failure { format, unknownType };

// One malformed frame, the exception family it must raise and text the error message must contain.
// An empty textPart matches any message.
struct MalformedCase {
    const char* name;
    std::string frame;
    Failure failure;
    std::string textPart; // found in the error's text
};

// gtest prints a parameter through PrintTo when lookup finds one; this keeps failure output to the
// case name instead of a byte dump.
void PrintTo(const MalformedCase& c, std::ostream* os)
{
    *os << c.name;
}

// Builds depth empty arrays nested inside each other, for example nested(2) is "[[]]", to exercise
// the parser's depth cap.
std::string nested(int depth)
{
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

// Three groups: text that is not JSON or not an object (FormatError); type problems, reported as
// JsonReadException on key "type"; and field problems, reported as FormatError naming the field.
// TooDeep exceeds the default depth with 80 nested arrays. BracketsInStringsDoNotCount hides 200
// brackets inside a string, so only the numeric code fails.
const MalformedCase malformedCases[] = {
    {"NotJson", "hello", Failure::format, ""},
    {"TruncatedJson", R"({"type":"error","error":{"message":"x")", Failure::format, ""},
    {"Empty", "", Failure::format, ""},
    {"Array", R"([{"type":"error"}])", Failure::format, "not a JSON object"},
    {"Text", R"("response.done")", Failure::format, "not a JSON object"},
    {"MissingType", R"({"event_id":"e"})", Failure::unknownType, "Invalid union type \"null\"!"},
    {"NullType", R"({"type":null})", Failure::unknownType, "Invalid union type \"null\"!"},
    {"UpperCaseType", R"({"type":"Error"})", Failure::unknownType, "Invalid union type \"Error\"!"},
    {"NumberType", R"({"type":7})", Failure::unknownType, "Invalid union type \"7\"!"},
    {"UnknownType", R"({"type":"foo"})", Failure::unknownType,
     "JsonReadException\nCould not create `OpenAiMessageServer`.\nThere is a problem with \"type\".\n"
     "Invalid union type \"foo\"!"},
    {"DeltaMissing", R"({"type":"response.text.delta","response_id":"r","item_id":"i","output_index":0})",
     Failure::format, "\"delta\""},
    {"IndexAsText", R"({"type":"response.text.delta","response_id":"r","item_id":"i","output_index":"2","delta":"d"})",
     Failure::format, "\"output_index\""},
    {"ContentIndexAsText",
     R"({"type":"response.audio.done","response_id":"r","item_id":"i","output_index":0,"content_index":"0"})",
     Failure::format, "\"content_index\""},
    {"DeletedWithoutItemId", R"({"type":"conversation.item.deleted"})", Failure::format, "\"item_id\""},
    {"StartedWithoutResponseId", R"({"type":"output_audio_buffer.started","item_id":"i"})", Failure::format,
     "\"response_id\""},
    {"SpeechStartedNullItem", R"({"type":"input_audio_buffer.speech_started","audio_start_ms":1,"item_id":null})",
     Failure::format, "\"item_id\""},
    {"EventIdNumber", R"({"type":"input_audio_buffer.cleared","event_id":5})", Failure::format, "\"event_id\""},
    {"RateLimitsMissing", R"({"type":"rate_limits.updated"})", Failure::format, "\"rate_limits\""},
    {"RateLimitNotObject", R"({"type":"rate_limits.updated","rate_limits":[{"name":"a"},3]})", Failure::format,
     "\"rate_limits\""},
    {"SessionAsArray", R"({"type":"session.updated","session":[]})", Failure::format, "\"session\""},
    {"SessionRealMaxTokens", R"({"type":"session.updated","session":{"max_response_output_tokens":40.5}})",
     Failure::format, "\"max_response_output_tokens\""},
    {"SessionBooleanMaxTokens", R"({"type":"session.updated","session":{"max_response_output_tokens":true}})",
     Failure::format, "\"max_response_output_tokens\""},
    {"TranscriptionSessionWithoutData", R"({"type":"transcription_session.updated"})", Failure::format,
     "\"transcription_session\""},
    {"ErrorWithoutMessage", R"({"type":"error","error":{"code":"x"}})", Failure::format, "\"message\""},
    {"ResponseOutputNotList",
     R"({"type":"response.done","response":{"id":"r","object":"o","status":"s","output":{}}})", Failure::format,
     "\"output\""},
    {"ItemPartWithoutType", R"({"type":"conversation.item.created","item":{"type":"message","content":[{"text":"x"}]}})",
     Failure::format, "\"type\""},
    {"TooDeep", R"({"type":"rate_limits.updated","rate_limits":[{"a":)" + nested(80) + "}]}", Failure::format,
     "nested deeper"},
    {"BracketsInStringsDoNotCount", R"({"type":"error","error":{"message":")" + nested(200) + R"(","code":7}})",
     Failure::format, "\"code\""},
};

class MalformedFrame : public testing::TestWithParam<MalformedCase> {};

// Each case must throw exactly one family. JsonReadException also has its key, record name and
// toString checked; FormatError only its text. Reaching the FAIL means the frame decoded.
TEST_P(MalformedFrame, FailsWithAClearError)
{
    const auto& c = GetParam();
    try {
        const auto event = decodeServerFrame(c.frame);
        FAIL() << "decoded " << event.toString();
    } catch (const JsonReadException& e) {
        // A format case landing here fails with the message attached, which makes a misrouted
        // error visible.
        EXPECT_EQ(c.failure, Failure::unknownType) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.textPart), std::string::npos) << e.what();
        EXPECT_EQ(e.key(), "type");
        EXPECT_EQ(e.recordName(), "OpenAiMessageServer");
        // toString must give the same multi-line text as what(), as shown in the UnknownType case.
        EXPECT_EQ(e.toString(), e.what());
    } catch (const FormatError& e) {
        EXPECT_EQ(c.failure, Failure::format) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.textPart), std::string::npos) << e.what();
    }
}

// The generator turns each case's name into the test name, so names must be unique and valid gtest
// identifiers.
INSTANTIATE_TEST_SUITE_P(ServerEvents, MalformedFrame, testing::ValuesIn(malformedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The frame is over 2000 bytes. It passes with the defaults but is refused when maxBytes is 1000.
// maxDepth 5 rejects ten nested arrays, and either check raises FormatError.
TEST(ServerEvents, SizeCapRefusesBeforeParsing)
{
    const std::string frame = R"({"type":"response.text.delta","response_id":"r","item_id":"i","output_index":0,"delta":")"
                              + std::string(2000, 'x') + "\"}";
    EXPECT_NO_THROW(decodeServerFrame(frame));
    EXPECT_THROW(decodeServerFrame(frame, {.maxBytes = 1000}), FormatError);
    EXPECT_THROW(decodeServerFrame(nested(10), {.maxDepth = 5}), FormatError);
}

// 200,000 sibling members must decode with the default limits, since the depth cap counts nesting,
// not width.
TEST(ServerEvents, FramesOfManyMembersAreRead)
{
    std::string members;
    for (int i = 0; i < 200'000; ++i)
        members += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";

    // Unknown members around the event's own, and its "type" repeated last: the last one counts.
    const auto unknown = decodeServerFrame(R"({"type":"error",)" + members + R"("type":"input_audio_buffer.cleared"})");
    // The first type says error and the last says input_audio_buffer.cleared. The last wins, so
    // the error event's missing error member never matters.
    EXPECT_EQ(unknown.type(), "input_audio_buffer.cleared");

    // A member kept as it came, compared, hashed and written back whole.
    const std::string frame = R"({"type":"rate_limits.updated","rate_limits":[{)" + members + R"("name":"tokens"}]})";
    const auto event = decodeServerFrame(frame);
    const auto& kept = event.as<OpenAiMessageServerRateLimitsUpdated>()->rateLimits.at(0).value;
    // 200,000 generated members plus name, all kept in the raw entry.
    ASSERT_EQ(kept.size(), 200'001u);
    EXPECT_EQ(kept.at("m199999"), 199'999);
    EXPECT_EQ(kept.at("name"), "tokens");
    // Decoding the same text twice must give equal events with equal std::hash values, even with
    // 200,001 members in one entry.
    EXPECT_EQ(event, decodeServerFrame(frame));
    EXPECT_EQ(std::hash<OpenAiMessageServer>{}(event), std::hash<OpenAiMessageServer>{}(decodeServerFrame(frame)));
    EXPECT_EQ(event.toJson()["rate_limits"][0].size(), 200'001u);
}

// The frame parser must agree with Json::parse: escapes, including a surrogate pair, are decoded.
// The repeated z keeps its last value but its first position. 1e2 becomes the real 100.0, and the
// largest 64-bit unsigned stays exact. Trailing text or a byte that is not valid UTF-8 is a
// FormatError.
TEST(ServerEvents, FrameParserKeepsTheStockParsersReading)
{
    // Escapes decoded, a repeated key keeps its last value, members stay in the order they came.
    const std::string frame =
        R"({"type":"rate_limits.updated","rate_limits":[{"s":"caf\u00e9 \ud83c\udfb5","z":"first","a":1,"z":"x\n","n":[{},[],-0.5,1e2,18446744073709551615]}],"type":"rate_limits.updated"})";
    const auto event = decodeServerFrame(frame);
    EXPECT_EQ(event.toJson(), OpenAiMessageServer::fromJson(Json::parse(frame)).toJson());
    EXPECT_EQ(event.toJson()["rate_limits"][0].dump(), R"({"s":"café 🎵","z":"x\n","a":1,"n":[{},[],-0.5,100.0,18446744073709551615]})");
    EXPECT_THROW(decodeServerFrame(R"({"type":"input_audio_buffer.cleared"} x)"), FormatError);
    EXPECT_THROW(decodeServerFrame("{\"type\":\"input_audio_buffer.cleared\",\"event_id\":\"\xff\"}"), FormatError);
}

// Reads the rules allow: committed without item_id gives an empty itemId, and a missing event_id
// gives nullopt. A real output_index of -2.7 is truncated toward zero to -2 rather than rejected,
// while the same field given as text is rejected (IndexAsText).
TEST(ServerEvents, LenientReadsThatTheRulesAllow)
{
    const auto committed = decodeServerFrame(R"({"type":"input_audio_buffer.committed"})");
    ASSERT_TRUE(committed.as<OpenAiMessageServerInputAudioBufferCommitted>());
    EXPECT_EQ(committed.as<OpenAiMessageServerInputAudioBufferCommitted>()->itemId, std::nullopt);

    const auto delta = decodeServerFrame(
        R"({"type":"response.function_call_arguments.delta","response_id":"r","item_id":"i","output_index":-2.7,"call_id":"c","delta":""})");
    EXPECT_EQ(delta.as<OpenAiMessageServerResponseFunctionCallArgumentsDelta>()->outputIndex, -2);
    EXPECT_EQ(delta.eventId(), std::nullopt);
}

// Equality and hashing cover the alternative and its fields but not the type text. A ResponseDone
// typed "response.done.v2" equals the default one, while ResponseCreated with the same fields, or
// a different eventId, differs.
TEST(ServerEvents, EqualityIgnoresTypeTextButNotClass)
{
    const OpenAiResponse response{"r", "realtime.response", "completed", {}, std::nullopt};
    const OpenAiMessageServer done = OpenAiMessageServerResponseDone{.eventId = "e", .response = response};
    const OpenAiMessageServer retyped =
        OpenAiMessageServerResponseDone{.eventId = "e", .response = response, .type = "response.done.v2"};
    const OpenAiMessageServer created = OpenAiMessageServerResponseCreated{.eventId = "e", .response = response};
    EXPECT_EQ(done.type(), "response.done");
    EXPECT_EQ(done, retyped);
    EXPECT_EQ(done.hash(), retyped.hash());
    EXPECT_EQ(std::hash<OpenAiMessageServer>{}(done), std::hash<OpenAiMessageServer>{}(retyped));
    EXPECT_NE(done, created);
    EXPECT_NE(done, (OpenAiMessageServer(OpenAiMessageServerResponseDone{.eventId = "f", .response = response})));
    // type defaults to each class's wire name, here "error".
    EXPECT_EQ(OpenAiMessageServerError{.error = {.message = "m"}}.type, "error");
}

// Each rate-limit object compares and hashes as a map, so member order inside an object does not
// matter, but the order of the list itself does.
TEST(ServerEvents, RateLimitListsCompareDeeply)
{
    const auto read = [](const char* limits) {
        return decodeServerFrame(std::string(R"({"type":"rate_limits.updated","rate_limits":)") + limits + "}");
    };
    EXPECT_EQ(read(R"([{"a":1,"b":[1,2]}])"), read(R"([{"b":[1,2],"a":1}])"));
    EXPECT_EQ(read(R"([{"a":1,"b":[1,2]}])").hash(), read(R"([{"b":[1,2],"a":1}])").hash());
    EXPECT_NE(read(R"([{"a":1}])"), read(R"([{"a":2}])"));
    EXPECT_NE(read(R"([{"a":1},{"b":1}])"), read(R"([{"b":1},{"a":1}])"));
}

// Dereferences name without a check, relying on functionCalls yielding only items that have a
// name, as the next test asserts.
std::vector<std::string> callNames(const OpenAiMessageServerResponseDone& done)
{
    std::vector<std::string> names;
    for (const auto& item : done.functionCalls())
        names.push_back(*item.name);
    return names;
}

// functionCalls keeps items whose type is exactly function_call and which have both a name and
// arguments. Of the six items only play and stop qualify; stop's empty arguments still count as
// present. Missing arguments, a missing name or "Function_call" exclude an item.
TEST(ServerEvents, FunctionCallsAreTheCompleteCallsInOrder)
{
    const auto done = OpenAiMessageServerResponseDone::fromJson(Json::parse(R"({"type":"response.done","response":{
        "id":"r","object":"realtime.response","status":"completed","output":[
        {"type":"message","role":"assistant","name":"notACall","arguments":"{}"},
        {"type":"function_call","call_id":"c1","name":"play","arguments":"{}"},
        {"type":"function_call","call_id":"c2","name":"noArguments"},
        {"type":"function_call","call_id":"c3","arguments":"{}"},
        {"type":"Function_call","name":"wrongCase","arguments":"{}"},
        {"type":"function_call","call_id":"c4","name":"stop","arguments":""}]}})"));
    EXPECT_EQ(callNames(done), (std::vector<std::string>{"play", "stop"}));
    EXPECT_EQ(callNames(done), (std::vector<std::string>{"play", "stop"})); // filtered anew each time
    // A view over the output, not a copy.
    for (const auto& item : done.functionCalls())
        EXPECT_GE(&item, done.response.output.data());

    // A frame with no type member still decodes through the class's own fromJson, and type takes
    // the class default.
    const auto empty = OpenAiMessageServerResponseDone::fromJson(
        Json::parse(R"({"response":{"id":"r","object":"o","status":"s","output":[]}})"));
    EXPECT_TRUE(callNames(empty).empty());
    EXPECT_EQ(empty.type, "response.done");
}

} // namespace
} // namespace tandrel
