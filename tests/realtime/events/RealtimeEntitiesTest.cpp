/*
 * Table-driven tests for the realtime entity types and the mapper that turns a conversation item
 * into a chat message. Each EntityCase reads a JSON value through a type's reader. A read either
 * throws FormatError whose text contains the expected fragment, or yields a text form and a
 * re-written JSON that must match exactly. Separate tests check that responses and tools compare
 * and hash consistently. The mapper cases run against a fixed clock, so the generated fallback id
 * is predictable. One last test uses the real clock and checks only the shape of that id.
 */
#include "realtime/entities/OpenAiResponseMessageMapper.h"
#include "realtime/entities/RealtimeEntities.h"

#include "support/RecordReading.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace tandrel {
namespace {

using test::Reader;
using test::readerOf;

// One reading case. read is applied to jsonIn. When fails is set, only the error text is checked;
// otherwise the text form and written JSON are compared.
struct EntityCase {
    const char* name;
    Reader read;
    std::string jsonIn;
    bool fails;
    std::string textOrError; // the text form, or (part of) the type error's text
    std::string jsonOut;     // empty: the same as jsonIn
};

// Lets googletest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const EntityCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each reader wraps one entity type. From the test's use, a call returns an outcome with the text
// form in text and the re-written JSON in written.
const auto item = readerOf<OpenAiItem>();
const auto session = readerOf<OpenAiSession>();
const auto usage = readerOf<OpenAiUsage>();
const auto turnDetection = readerOf<OpenAiTurnDetection>();
const auto tool = readerOf<OpenAiTool>();
const auto error = readerOf<OpenAiError>();
const auto content = readerOf<OpenAiContent>();
const auto response = readerOf<OpenAiResponse>();
const auto conversation = readerOf<OpenAiConversation>();

const EntityCase entityCases[] = {
    {"ItemWithTypeOnly", item, R"({"type":"message"})", false,
     "OpenAiItem(id: null, object: null, type: message, status: null, role: null, content: null, "
     "functionCallId: null, name: null, arguments: null, audio: null, transcript: null)",
     R"({"id":null,"object":null,"type":"message","status":null,"role":null,"content":null,"call_id":null,"name":null,"arguments":null,"audio":null,"transcript":null})"},
    {"ItemCallIdUnderItsFieldName", item, R"({"type":"function_call","call_id":"c1","name":"play","arguments":"{}"})",
     false,
     "OpenAiItem(id: null, object: null, type: function_call, status: null, role: null, content: null, "
     "functionCallId: c1, name: play, arguments: {}, audio: null, transcript: null)",
     R"({"id":null,"object":null,"type":"function_call","status":null,"role":null,"content":null,"call_id":"c1","name":"play","arguments":"{}","audio":null,"transcript":null})"},
    {"ItemWithoutType", item, R"({"id":"i1"})", true, "\"type\"", ""},
    {"ItemPartWithoutType", item, R"({"type":"message","content":[{"text":"x"}]})", true, "\"type\"", ""},
    {"ItemContentNotList", item, R"({"type":"message","content":{"type":"text"}})", true, "a list", ""},
    {"ItemContentElementNotObject", item, R"({"type":"message","content":["x"]})", true, "an object", ""},
    {"ItemNumberForText", item, R"({"type":"message","role":5})", true, "\"role\"", ""},
    {"SessionEmpty", session, "{}", false,
     "OpenAiSession(id: null, object: null, model: null, modalities: [], instructions: null, voice: null, "
     "inputAudioFormat: null, outputAudioFormat: null, inputAudioTranscription: null, turnDetection: null, "
     "tools: null, toolChoice: null, temperature: null, maxResponseOutputTokens: null, speed: null, tracing: null)",
     R"({"id":null,"object":null,"model":null,"modalities":[],"instructions":null,"voice":null,"input_audio_format":null,"output_audio_format":null,"input_audio_transcription":null,"turn_detection":null,"tools":null,"tool_choice":null,"temperature":null,"max_response_output_tokens":null,"speed":null,"tracing":null})"},
    {"SessionNullModalitiesDefault", session, R"({"modalities":null,"temperature":1,"max_response_output_tokens":"inf"})",
     false,
     "OpenAiSession(id: null, object: null, model: null, modalities: [], instructions: null, voice: null, "
     "inputAudioFormat: null, outputAudioFormat: null, inputAudioTranscription: null, turnDetection: null, "
     "tools: null, toolChoice: null, temperature: 1.0, maxResponseOutputTokens: inf, speed: null, tracing: null)",
     R"({"id":null,"object":null,"model":null,"modalities":[],"instructions":null,"voice":null,"input_audio_format":null,"output_audio_format":null,"input_audio_transcription":null,"turn_detection":null,"tools":null,"tool_choice":null,"temperature":1.0,"max_response_output_tokens":"inf","speed":null,"tracing":null})"},
    {"SessionNumericMaxTokensAndTinyReal", session, R"({"temperature":5e-05,"max_response_output_tokens":4096,"speed":1e5})",
     false,
     "OpenAiSession(id: null, object: null, model: null, modalities: [], instructions: null, voice: null, "
     "inputAudioFormat: null, outputAudioFormat: null, inputAudioTranscription: null, turnDetection: null, "
     "tools: null, toolChoice: null, temperature: 0.00005, maxResponseOutputTokens: 4096, speed: 100000.0, "
     "tracing: null)",
     R"({"id":null,"object":null,"model":null,"modalities":[],"instructions":null,"voice":null,"input_audio_format":null,"output_audio_format":null,"input_audio_transcription":null,"turn_detection":null,"tools":null,"tool_choice":null,"temperature":5e-05,"max_response_output_tokens":4096,"speed":100000.0,"tracing":null})"},
    {"SessionRealMaxTokens", session, R"({"max_response_output_tokens":4096.5})", true,
     "\"max_response_output_tokens\"", ""},
    {"SessionTracingObject", session, R"({"tracing":{"workflow_name":"w"}})", true, "\"tracing\"", ""},
    {"SessionModalityNotText", session, R"({"modalities":["text",1]})", true, "\"modalities\"", ""},
    {"UsageRealTruncates", usage, R"({"total_tokens":120.9})", false,
     "OpenAiUsage(totalTokens: 120, inputTokens: null, outputTokens: null, inputTokenDetails: null, "
     "outputTokenDetails: null)",
     R"({"total_tokens":120,"input_tokens":null,"output_tokens":null,"input_token_details":null,"output_token_details":null})"},
    {"UsageTextTokens", usage, R"({"total_tokens":"120"})", true, "\"total_tokens\"", ""},
    {"TurnDetectionUnknownKeyDropped", turnDetection, R"({"type":"semantic_vad","eagerness":"low"})", false,
     "OpenAiTurnDetection(type: semantic_vad, threshold: null, prefixPaddingMs: null, silenceDurationMs: null)",
     R"({"type":"semantic_vad","threshold":null,"prefix_padding_ms":null,"silence_duration_ms":null})"},
    {"ToolParametersKeptAsRead", tool,
     R"({"type":"function","name":"setVolume","parameters":{"type":"object","properties":{"db":{"type":"number","enum":[-6,0.5]}},"required":["db"]}})",
     false,
     "OpenAiTool(type: function, name: setVolume, description: null, parameters: {type: object, properties: "
     "{db: {type: number, enum: [-6, 0.5]}}, required: [db]})",
     R"({"type":"function","name":"setVolume","description":null,"parameters":{"type":"object","properties":{"db":{"type":"number","enum":[-6,0.5]}},"required":["db"]}})"},
    {"ToolParametersNotObject", tool, R"({"type":"function","name":"x","parameters":[1]})", true, "\"parameters\"", ""},
    {"ToolWithoutName", tool, R"({"type":"function"})", true, "\"name\"", ""},
    {"ErrorMessageOnly", error, R"({"message":"x"})", false,
     "OpenAiError(code: null, message: x, param: null, type: null)",
     R"({"code":null,"message":"x","param":null,"type":null})"},
    {"ErrorWithoutMessage", error, R"({"code":"c"})", true, "\"message\"", ""},
    {"ErrorNullMessage", error, R"({"message":null})", true, "\"message\"", ""},
    {"ContentInputText", content, R"({"type":"input_text","text":"Hello"})", false,
     "OpenAiContent(type: input_text, text: Hello, audio: null, transcript: null)",
     R"({"type":"input_text","text":"Hello","audio":null,"transcript":null})"},
    {"ResponseEmptyOutput", response, R"({"id":"r","object":"realtime.response","status":"completed","output":[]})",
     false, "OpenAiResponse(id: r, object: realtime.response, status: completed, output: [], usage: null)",
     R"({"id":"r","object":"realtime.response","status":"completed","output":[],"usage":null})"},
    {"ResponseWithoutOutput", response, R"({"id":"r","object":"o","status":"s"})", true, "\"output\"", ""},
    {"ResponseUsageArray", response, R"({"id":"r","object":"o","status":"s","output":[],"usage":[]})", true,
     "\"usage\"", ""},
    {"ConversationWithoutObject", conversation, R"({"id":"c"})", true, "\"object\"", ""},
};

class EntityRead : public testing::TestWithParam<EntityCase> {};

TEST_P(EntityRead, ReadsWritesAndPrintsOrFails)
{
    // A failing case must throw FormatError. Any other exception type escapes the try and fails
    // the test on its own.
    const auto& c = GetParam();
    const Json in = Json::parse(c.jsonIn);
    if (c.fails) {
        try {
            c.read(in);
            FAIL() << "read succeeded";
        } catch (const FormatError& e) {
            // Only a fragment of the error text is checked, such as the quoted key name, so the
            // rest of the message can change.
            EXPECT_NE(std::string(e.what()).find(c.textOrError), std::string::npos) << e.what();
        }
        return;
    }
    const auto outcome = c.read(in);
    EXPECT_EQ(outcome.text, c.textOrError);
    // Both sides are dumped, so whitespace in the literals does not matter but the number form
    // does. For example, a temperature read as 1 must be written back as 1.0.
    EXPECT_EQ(outcome.written.dump(), Json::parse(c.jsonOut.empty() ? c.jsonIn : c.jsonOut).dump());
}

INSTANTIATE_TEST_SUITE_P(Entities, EntityRead, testing::ValuesIn(entityCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads an item straight from a JSON literal, for tests that need real items.
OpenAiItem itemOf(const char* json)
{
    return OpenAiItem::fromJson(Json::parse(json));
}

// Responses count as equal only when every field matches, output order included. Equal responses
// hash the same. Swapping the two output items, or dropping usage, makes them differ.
TEST(RealtimeEntities, ResponsesCompareByOutputInOrder)
{
    const auto a = itemOf(R"({"type":"message","id":"a"})");
    const auto b = itemOf(R"({"type":"function_call","id":"b","name":"n","arguments":"{}"})");
    const OpenAiResponse first{"r", "realtime.response", "completed", {a, b}, OpenAiUsage{.totalTokens = 3}};
    const OpenAiResponse same{"r", "realtime.response", "completed", {a, b}, OpenAiUsage{.totalTokens = 3}};
    const OpenAiResponse swapped{"r", "realtime.response", "completed", {b, a}, OpenAiUsage{.totalTokens = 3}};
    EXPECT_EQ(first, same);
    EXPECT_EQ(std::hash<OpenAiResponse>{}(first), std::hash<OpenAiResponse>{}(same));
    EXPECT_NE(first, swapped);
    EXPECT_NE(first, (OpenAiResponse{"r", "realtime.response", "completed", {a, b}, std::nullopt}));
}

// Tool parameters compare as JSON values. Key order inside an object is ignored, but array order
// is not.
TEST(RealtimeEntities, ToolParametersCompareDeeply)
{
    const auto read = [](const char* json) { return OpenAiTool::fromJson(Json::parse(json)); };
    const auto a = read(R"({"type":"function","name":"x","parameters":{"a":1,"b":{"c":[1,2]}}})");
    const auto reordered = read(R"({"type":"function","name":"x","parameters":{"b":{"c":[1,2]},"a":1}})");
    const auto changed = read(R"({"type":"function","name":"x","parameters":{"a":1,"b":{"c":[2,1]}}})");
    EXPECT_EQ(a, reordered);
    EXPECT_EQ(std::hash<OpenAiTool>{}(a), std::hash<OpenAiTool>{}(reordered));
    EXPECT_NE(a, changed);
}

// ---- the item to chat message mapper ----

const DateTime fixedNow = DateTime(std::chrono::milliseconds(1700000000123));

// One mapping case. When mapped is false, the remaining fields are ignored.
struct MapperCase {
    const char* name;
    std::string item;
    bool mapped;
    std::string id;
    std::string text;
    MessageSenderType sender;
    AgentModality modality;
};

void PrintTo(const MapperCase& c, std::ostream* os)
{
    *os << c.name;
}

// Only message items map to a message. The role assistant gives the assistant sender, and every
// other role gives user. The first content part alone decides the result: audio gives voice with
// its transcript, and anything else gives text with its text. A missing id becomes "unknown_"
// followed by the clock's milliseconds.
const MapperCase mapperCases[] = {
    {"FunctionCallGivesNone", R"({"type":"function_call","id":"i","name":"n","arguments":"{}"})", false, "", "",
     MessageSenderType::user, AgentModality::text},
    {"AssistantVoice", R"({"type":"message","id":"i1","role":"assistant","content":[{"type":"audio","transcript":"Hi"}]})",
     true, "i1", "Hi", MessageSenderType::assistant, AgentModality::voice},
    {"UserText", R"({"type":"message","id":"i2","role":"user","content":[{"type":"input_text","text":"Play"}]})", true,
     "i2", "Play", MessageSenderType::user, AgentModality::text},
    {"OnlyFirstPartCounts",
     R"({"type":"message","id":"i3","role":"assistant","content":[{"type":"text","text":"A"},{"type":"audio","transcript":"B"}]})",
     true, "i3", "A", MessageSenderType::assistant, AgentModality::text},
    {"AudioWithoutTranscript", R"({"type":"message","id":"i4","role":"assistant","content":[{"type":"audio","text":"x"}]})",
     true, "i4", "", MessageSenderType::assistant, AgentModality::voice},
    {"UserWithoutContent", R"({"type":"message","id":"i5","role":"user"})", true, "i5", "", MessageSenderType::user,
     AgentModality::text},
    {"AssistantEmptyContent", R"({"type":"message","id":"i6","role":"assistant","content":[]})", true, "i6", "",
     MessageSenderType::assistant, AgentModality::text},
    {"OtherRoleIsUser", R"({"type":"message","id":"i7","role":"system","content":[{"type":"input_text","text":"S"}]})",
     true, "i7", "S", MessageSenderType::user, AgentModality::text},
    {"WithoutIdOrRole", R"({"type":"message","content":[{"type":"text","text":"T"}]})", true, "unknown_1700000000123",
     "T", MessageSenderType::user, AgentModality::text},
};

class MapperMaps : public testing::TestWithParam<MapperCase> {};

TEST_P(MapperMaps, ItemToMessage)
{
    const auto& c = GetParam();
    // The mapper takes its clock as a function. A fixed time makes both createdAt and the fallback
    // id predictable.
    const OpenAiResponseMessageMapper mapper([] { return fixedNow; });
    const auto message = mapper.call(itemOf(c.item.c_str()), "sess_1");
    ASSERT_EQ(message.has_value(), c.mapped);
    if (!message)
        return;
    EXPECT_EQ(message->id, c.id);
    EXPECT_EQ(message->openAiSessionId, "sess_1");
    // The mapper sets the session id from its argument and leaves the other session name unset.
    EXPECT_EQ(message->proToolsSessionName, std::nullopt);
    EXPECT_EQ(message->content, c.text);
    EXPECT_EQ(message->senderType, c.sender);
    EXPECT_EQ(message->modality, c.modality);
    EXPECT_EQ(message->createdAt, fixedNow);
}

INSTANTIATE_TEST_SUITE_P(Mapper, MapperMaps, testing::ValuesIn(mapperCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OpenAiResponseMessageMapper, RealClockGivesUnknownIdFromNow)
{
    // The time is taken before the call, so an id built from the clock at call time can only be
    // greater or equal.
    const auto before = toEpochMillis(std::chrono::system_clock::now());
    const auto message = OpenAiResponseMessageMapper().call(itemOf(R"({"type":"message"})"), "s");
    ASSERT_TRUE(message);
    // rfind with position 0 checks for the prefix. substr(8) then skips the 8 characters of
    // "unknown_" to reach the number.
    ASSERT_EQ(message->id.rfind("unknown_", 0), 0u);
    EXPECT_GE(std::stoll(message->id.substr(8)), before);
}

} // namespace
} // namespace tandrel
