/*
 * Checks CommandResult and the static CommandResultCore::makeUserError through table-driven gtest
 * suites. makeUserError rewrites raw error text for users. Each "System Error:" becomes "Error:".
 * When a "code <token>:" followed by blanks appears, only the rest of that line is kept, trimmed.
 * Otherwise the text is only trimmed. Other tests cover the success and failure factories, the
 * general constructor, withoutValue, the toString text form and dataToJson. dataToJson wraps
 * scalars and enums under "value" and lists under "result", and passes records and JSON objects
 * through as their own map. Each case struct has a name that its PrintTo and the suite's name
 * generator use to label failures.
 */
#include "daw/commands/CommandResult.h"

#include "daw/values/EditMode.h"
#include "daw/values/EditModeOptions.h"
#include "daw/values/Insert.h"
#include "daw/values/PlaybackMode.h"
#include "daw/values/TimelineSelection.h"
#include "daw/values/Track.h"
#include "daw/values/TransportState.h"

#include <gtest/gtest.h>

#include <functional>

namespace tandrel {
namespace {

// One row of the makeUserError table: error is the raw input and expected is the exact text
// makeUserError must return for it.
struct UserErrorCase {
    std::string name;
    std::string error;
    std::string expected;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const UserErrorCase& c, std::ostream* out)
{
    *out << c.name;
}

class MakeUserErrorTest : public ::testing::TestWithParam<UserErrorCase> { };

// The function is static, so the case checks the derivation alone without building any
// CommandResult.
TEST_P(MakeUserErrorTest, DerivesTheUserText)
{
    EXPECT_EQ(CommandResultCore::makeUserError(GetParam().error), GetParam().expected);
}

// The last argument names each instance after its case, so names must stay unique and made only of
// letters, digits and underscores. In CodeLine everything up to "code 12:" and its following blank
// is dropped, leaving "Session already exists". In CodeEndingALongerWord "barcode" still matches,
// so "code" need not start a word. A colon straight after "code", or no blank after the colon,
// leaves the text as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, MakeUserErrorTest,
    ::testing::Values(
        UserErrorCase{"SystemErrorPrefix", "System Error: Session is not open", "Error: Session is not open"},
        UserErrorCase{"EverySystemError", "System Error: a; System Error: b", "Error: a; Error: b"},
        UserErrorCase{"CodeLine", "PTSL CreateSession failed code 12: Session already exists",
                      "Session already exists"},
        UserErrorCase{"CodeLineKeepsRestOfLineOnly", "head\nfailed code E_BAD:   Track missing  \ntail",
                      "Track missing"},
        UserErrorCase{"FirstCodeLineWins", "code 1: first\ncode 2: second", "first"},
        UserErrorCase{"CodeEndingALongerWord", "barcode X_1: scanned", "scanned"},
        UserErrorCase{"BlanksMaySpanLines", "code\n  42:\n  on the next line", "on the next line"},
        UserErrorCase{"CodeRightBeforeColonDoesNotMatch", "error code: 42 happened", "error code: 42 happened"},
        UserErrorCase{"NoBlankAfterColonDoesNotMatch", "code 5:nothing", "code 5:nothing"},
        UserErrorCase{"SystemErrorThenCode", "System Error: code 7: deep failure", "deep failure"},
        UserErrorCase{"OnlyTrimmed", "  \tplain message \n", "plain message"},
        UserErrorCase{"CaseSensitive", "CODE 5: shouting", "CODE 5: shouting"}, UserErrorCase{"Empty", "", ""}),
    [](const auto& info) { return info.param.name; });

// A success stores only its value: error, userError and stackTrace are empty optionals, which
// EXPECT_FALSE tests through their conversion to bool.
TEST(CommandResultTest, SuccessHasOnlyItsValue)
{
    const auto result = CommandResult<double>::success(120.0);
    EXPECT_TRUE(result.isSuccess());
    EXPECT_EQ(result.result(), 120.0);
    EXPECT_FALSE(result.error());
    EXPECT_FALSE(result.userError());
    EXPECT_FALSE(result.stackTrace());
}

// failure takes the raw error and a stack trace and derives the user error by the makeUserError
// rules, here "System Error: boom" to "Error: boom"; the value stays empty.
TEST(CommandResultTest, FailureDerivesTheUserErrorAndKeepsTheStackTrace)
{
    const auto result = CommandResult<std::string>::failure("System Error: boom", "at frame 1");
    EXPECT_FALSE(result.isSuccess());
    EXPECT_EQ(result.error(), "System Error: boom");
    EXPECT_EQ(result.userError(), "Error: boom");
    EXPECT_EQ(result.stackTrace(), "at frame 1");
    EXPECT_FALSE(result.result());
}

// The general constructor stores its fields as given, so success and a value of false can coexist;
// isSuccess does not depend on the value.
TEST(CommandResultTest, GeneralConstructorKeepsWhatItIsGiven)
{
    // A success whose value is false, as a host that is not ready reports itself.
    const CommandResult<bool> notReady(true, std::nullopt, std::nullopt, false, std::nullopt);
    EXPECT_TRUE(notReady.isSuccess());
    EXPECT_EQ(notReady.result(), false);
}

// withoutValue<U> moves the outcome to another value type. The equality checks show a failure
// keeps its error and trace and equals a freshly built failure. A success loses its value, so
// success(1.0) becomes an empty CommandResult<std::string> success.
TEST(CommandResultTest, WithoutValueKeepsTheOutcomeAndDropsTheValue)
{
    const auto failed = CommandResult<double>::failure("System Error: x", "trace");
    EXPECT_EQ(failed.withoutValue<void>(), CommandResult<void>::failure("System Error: x", "trace"));
    EXPECT_EQ(failed.withoutValue<bool>(), CommandResult<bool>::failure("System Error: x", "trace"));
    EXPECT_EQ(CommandResult<double>::success(1.0).withoutValue<std::string>(), CommandResult<std::string>::success());
}

// text is held in a std::function so each result and its string are built only when the test body
// runs, not while the case table is constructed.
struct TextCase {
    std::string name;
    std::function<std::string()> text;
    std::string expected;
};

void PrintTo(const TextCase& c, std::ostream* out)
{
    *out << c.name;
}

class CommandResultTextTest : public ::testing::TestWithParam<TextCase> { };

TEST_P(CommandResultTextTest, WritesTheTextForm)
{
    EXPECT_EQ(GetParam().text(), GetParam().expected);
}

// The label names the value type, with std::string shown as String and vectors as List<...>.
// Absent fields print null, a double keeps a fractional part (120.0) and an enum prints as
// Type.name. For a failure, userError shows the derived text next to the raw error.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandResultTextTest,
    ::testing::Values(
        TextCase{"VoidSuccess", [] { return CommandResult<void>::success().toString(); },
                 "CommandResult<void>{success: true, error: null, userError: null, result: null}"},
        TextCase{"VoidFailure", [] { return CommandResult<void>::failure("System Error: x").toString(); },
                 "CommandResult<void>{success: false, error: System Error: x, userError: Error: x, result: null}"},
        TextCase{"Real", [] { return CommandResult<double>::success(120.0).toString(); },
                 "CommandResult<double>{success: true, error: null, userError: null, result: 120.0}"},
        TextCase{"Boolean", [] { return CommandResult<bool>::success(false).toString(); },
                 "CommandResult<bool>{success: true, error: null, userError: null, result: false}"},
        TextCase{"Enum", [] { return CommandResult<TransportState>::success(TransportState::playing).toString(); },
                 "CommandResult<TransportState>{success: true, error: null, userError: null, "
                 "result: TransportState.playing}"},
        TextCase{"ListOfTexts",
                 [] {
                     return CommandResult<std::vector<std::string>>::success({{"a", "b"}}).toString();
                 },
                 "CommandResult<List<String>>{success: true, error: null, userError: null, result: [a, b]}"},
        TextCase{"AbsentValue", [] { return CommandResult<std::string>::success().toString(); },
                 "CommandResult<String>{success: true, error: null, userError: null, result: null}"}),
    [](const auto& info) { return info.param.name; });

// Builds a Track whose id is "id-" plus its name; the id is formed before the name is moved out,
// so the order of these lines matters.
Track track(std::string name, TrackType type)
{
    Track t;
    t.id = "id-" + name;
    t.name = std::move(name);
    t.type = type;
    return t;
}

// Fixed selection with four locations at bar starts, bars 2, 4, 1 and 5, using 1 and 0 for the
// other two parts; called on both sides of a case so the expected map comes from
// TimelineSelection::toJson itself.
TimelineSelection sampleSelection()
{
    const auto at = [](std::int64_t bar) { return TimelineLocation::fromBarBeat(bar, 1, 0); };
    return TimelineSelection(at(2), at(4), at(1), at(5), true, false);
}

// Both the produced and the expected JSON are built lazily through functions, at test time, so
// each case can construct records freely.
struct DataCase {
    std::string name;
    std::function<Json()> data;
    std::function<Json()> expected;
};

void PrintTo(const DataCase& c, std::ostream* out)
{
    *out << c.name;
}

class DataToJsonTest : public ::testing::TestWithParam<DataCase> { };

TEST_P(DataToJsonTest, GivesTheJsonView)
{
    // Comparing dumped text is stricter than JSON equality: for example an integer 7 and a float
    // 7.0 dump differently, so the number kind dataToJson picks is checked too.
    EXPECT_EQ(GetParam().data().dump(), GetParam().expected().dump());
}

// An action, an absent value and a failure all give an empty object rather than a null or a
// "value" key.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataToJsonTest,
    ::testing::Values(
        DataCase{"Action", [] { return CommandResult<void>::success().dataToJson(); }, [] { return Json::object(); }},
        DataCase{"AbsentValue", [] { return CommandResult<std::string>::success().dataToJson(); },
                 [] { return Json::object(); }},
        DataCase{"Failure", [] { return CommandResult<double>::failure("no").dataToJson(); },
                 [] { return Json::object(); }},
        DataCase{"Text", [] { return CommandResult<std::string>::success("Song").dataToJson(); },
                 [] {
                     return Json{{"value", "Song"}};
                 }},
        DataCase{"Integer", [] { return CommandResult<std::int64_t>::success(7).dataToJson(); },
                 [] {
                     return Json{{"value", 7}};
                 }},
        DataCase{"Tempo", [] { return CommandResult<double>::success(120.0).dataToJson(); },
                 [] {
                     return Json{{"value", 120.0}};
                 }},
        DataCase{"Boolean", [] { return CommandResult<bool>::success(true).dataToJson(); },
                 [] {
                     return Json{{"value", true}};
                 }},
        DataCase{"EnumByName", [] { return CommandResult<EditMode>::success(EditMode::grid).dataToJson(); },
                 [] {
                     return Json{{"value", "grid"}};
                 }},
        DataCase{"InsertByName", [] { return CommandResult<Insert>::success(Insert::C).dataToJson(); },
                 [] {
                     return Json{{"value", "C"}};
                 }},
        DataCase{"RecordIsItsOwnMap",
                 [] { return CommandResult<TimelineSelection>::success(sampleSelection()).dataToJson(); },
                 [] { return sampleSelection().toJson(); }},
        DataCase{"EditModeOptions",
                 [] {
                     EditModeOptions options;
                     options.layeredEditing = true;
                     return CommandResult<EditModeOptions>::success(options).dataToJson();
                 },
                 [] {
                     EditModeOptions options;
                     options.layeredEditing = true;
                     return options.toJson();
                 }},
        DataCase{"ListOfRecords",
                 [] {
                     return CommandResult<std::vector<Track>>::success(
                                std::vector<Track>{track("Kick", TrackType::audio), track("Bus", TrackType::aux)})
                         .dataToJson();
                 },
                 [] {
                     return Json{{"result",
                                  Json::array({track("Kick", TrackType::audio).toJson(),
                                               track("Bus", TrackType::aux).toJson()})}};
                 }},
        DataCase{"EmptyList",
                 [] { return CommandResult<std::vector<Track>>::success(std::vector<Track>{}).dataToJson(); },
                 [] {
                     return Json{{"result", Json::array()}};
                 }},
        DataCase{"ListOfEnums",
                 [] {
                     return CommandResult<std::vector<PlaybackMode>>::success(
                                std::vector<PlaybackMode>{PlaybackMode::normal, PlaybackMode::loop})
                         .dataToJson();
                 },
                 [] {
                     return Json{{"result", Json::array({"normal", "loop"})}};
                 }},
        DataCase{"MapIsItself",
                 [] {
                     return CommandResult<Json>::success(Json{{"a", 1}, {"b", "x"}}).dataToJson();
                 },
                 [] {
                     return Json{{"a", 1}, {"b", "x"}};
                 }},
        DataCase{"JsonListIsWrapped",
                 [] {
                     return CommandResult<Json>::success(Json::array({1, 2})).dataToJson();
                 },
                 [] {
                     return Json{{"result", Json::array({1, 2})}};
                 }},
        DataCase{"JsonScalarIsAValue", [] { return CommandResult<Json>::success(Json("x")).dataToJson(); },
                 [] {
                     return Json{{"value", "x"}};
                 }}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace tandrel
