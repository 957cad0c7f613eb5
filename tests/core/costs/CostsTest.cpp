/*
 * Checks how realtime usage is priced: model price lookup, ModelCosts serialization, rounding,
 * per-token cost, full UsageCosts calculation, and then CostsRepositoryImpl as a whole. The Costs
 * fixture wires a RecordingSessionPass, a real ModelCostsDatasource and RecordingAgentSessions
 * into one repository. A test can then see both the costs handed to the session pass and each
 * usage report sent. The parameterized suites each have a PrintTo, so failing values print
 * readably.
 */
#include "core/async/Wakeup.h"
#include "core/costs/CostsRepositoryImpl.h"
#include "core/costs/RecordingSessionPass.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace tandrel;
using namespace tandrel::test;
using namespace std::chrono_literals;

namespace {

// The field order matches ModelCosts::toString: text input, text output, audio input, audio
// output, cached text input, cached audio input, cached audio output, cached text output. Prices
// are per million tokens, as the TokenCost cases show.
const ModelCosts miniPrices{0.15, 0.6, 10.0, 20.0, 0.075, 5.0, 0.0, 0.0};
const ModelCosts fullPrices{5.0, 20.0, 100.0, 200.0, 2.5, 50.0, 0.0, 0.0};

std::optional<ModelCosts> lookUp(const std::string& model)
{
    return run(ModelCostsDatasource{}.getModelCostsByName(model));
}

// Records each report; one set to hold them stays inside until told to finish.
class RecordingAgentSessions : public AgentSessionRepository {
public:
    // One report's arguments, stored exactly as received.
    struct Call {
        Json usage;
        std::string responseId;
        std::int64_t sequenceNo;
        std::string sessionId;
    };
    std::vector<Call> calls;
    int finished = 0;
    // When set, each report waits on this wakeup (up to 60 s) before counting as finished, so a
    // test can watch a report that is still in flight.
    Wakeup* holdUntil = nullptr;

    QCoro::Task<void> onUsageDataAvailable(Json usage, std::string responseId, std::int64_t sequenceNo,
                                           std::string sessionId) override
    {
        calls.push_back({std::move(usage), std::move(responseId), sequenceNo, std::move(sessionId)});
        if (holdUntil)
            co_await holdUntil->wait(60s);
        ++finished;
    }
};

struct Costs {
    std::shared_ptr<RecordingSessionPass> pass = std::make_shared<RecordingSessionPass>();
    std::shared_ptr<RecordingAgentSessions> reports = std::make_shared<RecordingAgentSessions>();
    CostsRepositoryImpl repository{pass, std::make_shared<ModelCostsDatasource>(), reports};

    void price(const OpenAiUsage& usage, const std::string& model, const std::string& responseId = "r1",
               std::int64_t sequenceNo = 1)
    {
        // The session id is always "s1" here. Tests that need other ids call the repository
        // directly.
        run(repository.onUsageDataAvailable(usage, model, responseId, "s1", sequenceNo));
    }
};

OpenAiUsage usageFrom(const char* json)
{
    return OpenAiUsage::fromJson(Json::parse(json));
}

} // namespace

TEST(ModelCostsDatasource, LooksModelsUpByTheirExactName)
{
    EXPECT_EQ(lookUp("gpt-4o-realtime-preview"), fullPrices);
    EXPECT_EQ(lookUp("gpt-4o-mini-realtime-preview"), miniPrices);
    // Names must match exactly: there is no case folding and no trimming, and "gpt-realtime" is
    // not in the table.
    for (const char* unknown : {"gpt-realtime", "", "GPT-4O-REALTIME-PREVIEW", "gpt-4o-realtime-preview "})
        EXPECT_EQ(lookUp(unknown), std::nullopt) << unknown;
    // The default prices are the mini model's row.
    EXPECT_EQ(ModelCostsDatasource{}.getDefaultModelCosts(), miniPrices);
}

TEST(ModelCosts, WritesItsKeysInFieldOrderAndShowsItsFields)
{
    // The JSON keys follow the field order, so both cached-output prices come last.
    EXPECT_EQ(fullPrices.toJson().dump(),
              R"({"text_input":5.0,"text_output":20.0,"audio_input":100.0,"audio_output":200.0,)"
              R"("text_cached_input":2.5,"audio_cached_input":50.0,"audio_cached_output":0.0,"text_cached_output":0.0})");
    EXPECT_EQ(miniPrices.toString(),
              "ModelCosts(textInput: 0.15, textOutput: 0.6, audioInput: 10.0, audioOutput: 20.0, cachedTextInput: 0.075, "
              "cachedAudioInput: 5.0, cachedAudioOutput: 0.0, cachedTextOutput: 0.0)");
    EXPECT_EQ(ModelCosts::fromJson(fullPrices.toJson()), fullPrices);
    EXPECT_FALSE(fullPrices == miniPrices);
}

struct RoundCase {
    double value;
    double rounded;
};

// Twelve significant digits, so a value like 0.00999949 shows in full when a case fails.
void PrintTo(const RoundCase& c, std::ostream* out)
{
    *out << std::setprecision(12) << c.value;
}

class RoundCost : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundCost, KeepsCentsFromACentUpAndMillionthsBelow)
{
    EXPECT_EQ(CostsRepositoryImpl::roundCost(GetParam().value), GetParam().rounded) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Values, RoundCost,
                         testing::Values(RoundCase{0.0, 0.0}, RoundCase{0.01, 0.01}, RoundCase{0.0099999, 0.01},
                                         RoundCase{0.00999949, 0.009999}, RoundCase{0.01015, 0.01},
                                         RoundCase{0.016, 0.02}, RoundCase{1.23456, 1.23}, RoundCase{12.345678, 12.35},
                                         RoundCase{0.00015, 0.00015}, RoundCase{0.0001998, 0.0002},
                                         RoundCase{0.00012345678, 0.000123}, RoundCase{0.0000004, 0.0}));

struct TokenCase {
    std::int64_t tokens;
    double price;
    double cost;
};

void PrintTo(const TokenCase& c, std::ostream* out)
{
    *out << c.tokens << " at " << c.price;
}

class TokenCost : public testing::TestWithParam<TokenCase> {};

TEST_P(TokenCost, PricesPerMillionAndRounds)
{
    const auto& c = GetParam();
    // The cost is tokens times price over one million, then roundCost. 12345 tokens at 20.0 is
    // 0.2469, kept to cents as 0.25. 333 at 0.6 is 0.0001998, kept as 0.0002. 1 at 0.075 is
    // 0.000000075, which becomes 0.
    EXPECT_EQ(CostsRepositoryImpl::tokenCost(c.tokens, c.price), c.cost) << c.tokens << " at " << c.price;
}

INSTANTIATE_TEST_SUITE_P(Values, TokenCost,
                         testing::Values(TokenCase{0, 200.0, 0.0}, TokenCase{1000, 0.15, 0.00015},
                                         TokenCase{500, 20.0, 0.01}, TokenCase{12345, 20.0, 0.25},
                                         TokenCase{333, 0.6, 0.0002}, TokenCase{1, 0.075, 0.0},
                                         TokenCase{2'000'000, 5.0, 10.0}));

struct CostCase {
    const char* name;
    const char* usage; // the realtime service's usage JSON
    ModelCosts prices;
    const char* costs; // the costs' JSON, keys in order
};

void PrintTo(const CostCase& c, std::ostream* out)
{
    *out << c.name;
}

class CalculateCosts : public testing::TestWithParam<CostCase> {};

TEST_P(CalculateCosts, PricesEachSideAndKeepsTheCachedCostBesideTheInput)
{
    const auto& c = GetParam();
    const UsageCosts costs = CostsRepositoryImpl::calculateCosts(usageFrom(c.usage), c.prices);
    // The dumped JSON fixes both the values and the key order. The round trip checks that fromJson
    // reads back what toJson writes.
    EXPECT_EQ(costs.toJson().dump(), c.costs);
    EXPECT_EQ(UsageCosts::fromJson(costs.toJson()), costs);
}

// Traced by hand: in CachedTokens, text 2000 at 5 is 0.01, audio 1000 at 100 is 0.1, cached text
// 4000 at 2.5 is 0.01 and cached audio 800 at 50 is 0.04. In TotalRoundedOnItsOwn, 0.0075 plus
// 0.008 is 0.0155, giving 0.02. In NoDetails, bare totals with no details records price to zero,
// and a missing side gives null details.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalculateCosts,
    testing::Values(
        // The input side is kept to millionths, the output and the total to cents.
        CostCase{"TextInAudioOut",
                 R"({"total_tokens":1500,"input_tokens":1000,"output_tokens":500,)"
                 R"("input_token_details":{"text_tokens":1000},"output_token_details":{"audio_tokens":500}})",
                 miniPrices,
                 R"({"total_cost":0.01,"input_cost":0.00015,"output_cost":0.01,)"
                 R"("input_cost_details":{"text_cost":0.00015,"audio_cost":0.0,"cached_cost":null,"cached_cost_details":null},)"
                 R"("output_cost_details":{"text_cost":0.0,"audio_cost":0.01,"cached_cost":null,"cached_cost_details":null}})"},
        // Cached tokens are priced beside the input: 0.16 if they were added in.
        CostCase{"CachedTokens",
                 R"({"input_token_details":{"cached_tokens":4800,"text_tokens":2000,"audio_tokens":1000,)"
                 R"("cached_tokens_details":{"text_tokens":4000,"audio_tokens":800}}})",
                 fullPrices,
                 R"({"total_cost":0.11,"input_cost":0.11,"output_cost":0.0,)"
                 R"("input_cost_details":{"text_cost":0.01,"audio_cost":0.1,"cached_cost":0.05,)"
                 R"("cached_cost_details":{"text_cost":0.01,"audio_cost":0.04}},"output_cost_details":null})"},
        // Output tokens are never priced as cached, whatever the record says.
        CostCase{"CachedOutputIgnored",
                 R"({"output_token_details":{"text_tokens":1000,"cached_tokens":1000,)"
                 R"("cached_tokens_details":{"text_tokens":1000,"audio_tokens":1000}}})",
                 miniPrices,
                 R"({"total_cost":0.0006,"input_cost":0.0,"output_cost":0.0006,"input_cost_details":null,)"
                 R"("output_cost_details":{"text_cost":0.0006,"audio_cost":0.0,"cached_cost":null,"cached_cost_details":null}})"},
        CostCase{"NoDetails", R"({"total_tokens":10,"input_tokens":5,"output_tokens":5})", fullPrices,
                 R"({"total_cost":0.0,"input_cost":0.0,"output_cost":0.0,"input_cost_details":null,"output_cost_details":null})"},
        // Absent counts are none; an empty cached record still gives a (zero) cached cost.
        CostCase{"MissingCounts",
                 R"({"input_token_details":{"audio_tokens":null,"cached_tokens_details":{"audio_tokens":200}},)"
                 R"("output_token_details":{}})",
                 fullPrices,
                 R"({"total_cost":0.0,"input_cost":0.0,"output_cost":0.0,)"
                 R"("input_cost_details":{"text_cost":0.0,"audio_cost":0.0,"cached_cost":0.01,)"
                 R"("cached_cost_details":{"text_cost":0.0,"audio_cost":0.01}},)"
                 R"("output_cost_details":{"text_cost":0.0,"audio_cost":0.0,"cached_cost":null,"cached_cost_details":null}})"},
        // Sides below a cent each can still add up to cents.
        CostCase{"TotalRoundedOnItsOwn",
                 R"({"input_token_details":{"text_tokens":1500},"output_token_details":{"text_tokens":400}})",
                 fullPrices,
                 R"({"total_cost":0.02,"input_cost":0.0075,"output_cost":0.008,)"
                 R"("input_cost_details":{"text_cost":0.0075,"audio_cost":0.0,"cached_cost":null,"cached_cost_details":null},)"
                 R"("output_cost_details":{"text_cost":0.008,"audio_cost":0.0,"cached_cost":null,"cached_cost_details":null}})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UsageCosts, TextFormsNameEveryFieldAndNestTheirRecords)
{
    // Under fullPrices, 2000 text tokens at 5.0 give 0.01 and 800 cached audio tokens at 50.0 give
    // 0.04. The cached amount sits in the details and is not added to the 0.01 input cost.
    const UsageCosts costs = CostsRepositoryImpl::calculateCosts(
        usageFrom(R"({"input_token_details":{"text_tokens":2000,"cached_tokens_details":{"audio_tokens":800}}})"),
        fullPrices);
    EXPECT_EQ(costs.toString(),
              "UsageCosts(totalCost: 0.01, inputCost: 0.01, outputCost: 0.0, inputCostDetails: UsageCostDetails("
              "textCost: 0.01, audioCost: 0.0, cachedCost: 0.04, cachedCostDetails: CachedCostDetails(textCost: 0.0, "
              "audioCost: 0.04)), outputCostDetails: null)");

    UsageCosts other = costs;
    EXPECT_EQ(other, costs);
    // Changing a field two records deep must break equality.
    other.inputCostDetails->cachedCostDetails->audioCost = 0.05;
    EXPECT_FALSE(other == costs) << "equality reaches the nested records";
}

TEST(CostsRepository, AModelMissingFromTheTableIsPricedAsTheDefaultAndSaidOnce)
{
    LogCapture log;
    Costs costs;
    const auto usage = usageFrom(R"({"input_token_details":{"text_tokens":1000},"output_token_details":{"audio_tokens":500}})");

    // Two calls with a model missing from the table. The missing-price notice is logged once,
    // while the per-response line naming the fallback model appears for r2 as well.
    costs.price(usage, "gpt-realtime", "r1", 1);
    costs.price(usage, "gpt-realtime", "r2", 2);

    ASSERT_EQ(costs.pass->costs.size(), 2u);
    EXPECT_EQ(costs.pass->costs[0], CostsRepositoryImpl::calculateCosts(usage, miniPrices).toJson());
    // 1000 text input tokens at 0.15 give 0.00015 and 500 audio output tokens at 20.0 give 0.01,
    // so the total rounds to 0.01.
    EXPECT_EQ(costs.pass->costs[0]["total_cost"], 0.01);
    EXPECT_EQ(log.countLinesStartingWith("No prices for model gpt-realtime: its usage is priced as "
                                         "gpt-4o-mini-realtime-preview"),
              1)
        << log.text();
    EXPECT_TRUE(log.contains("Usage of response r2 priced as gpt-4o-mini-realtime-preview")) << log.text();
}

TEST(CostsRepository, AListedModelIsPricedWithItsOwnRow)
{
    LogCapture log;
    Costs costs;
    const auto usage = usageFrom(R"({"output_token_details":{"text_tokens":1000}})");

    costs.price(usage, "gpt-4o-realtime-preview");

    ASSERT_EQ(costs.pass->costs.size(), 1u);
    // 1000 text output tokens at 20.0 give 0.02.
    EXPECT_EQ(costs.pass->costs[0]["output_cost"], 0.02);
    EXPECT_FALSE(log.contains("No prices")) << log.text();
}

TEST(CostsRepository, ReportsTheUsageAsReceivedAndDoesNotWaitForTheReport)
{
    Costs costs;
    Wakeup release;
    costs.reports->holdUntil = &release;
    const auto usage = usageFrom(R"({"total_tokens":7,"input_token_details":{"text_tokens":7}})");

    // run returns while the report is still held on the wakeup, so the repository does not wait
    // for the report before adding the costs.
    run(costs.repository.onUsageDataAvailable(usage, "gpt-realtime", "resp_9", "sess_4", 3));

    ASSERT_EQ(costs.reports->calls.size(), 1u);
    const auto& call = costs.reports->calls[0];
    EXPECT_EQ(call.usage.dump(), usage.toJson().dump());
    // The usage has no output details, yet the key is still sent, as null.
    EXPECT_TRUE(call.usage.at("output_token_details").is_null()) << "every key of the usage is sent";
    EXPECT_EQ(call.responseId, "resp_9");
    EXPECT_EQ(call.sequenceNo, 3);
    EXPECT_EQ(call.sessionId, "sess_4");
    EXPECT_EQ(costs.pass->costs.size(), 1u) << "the costs are added while the report is still out";
    EXPECT_EQ(costs.reports->finished, 0);

    // Waking lets the held report finish. waitUntil then polls until it is counted.
    release.wake();
    EXPECT_TRUE(waitUntil([&] { return costs.reports->finished == 1; }));
}

TEST(CostsRepository, ASessionPassThatFailsIsAWarningAndTheCallStillCompletes)
{
    LogCapture log;
    Costs costs;
    // The pass is set to refuse, so adding the costs fails. The warning must carry the pass's own
    // error text, and the call must not throw.
    costs.pass->refuses = true;

    EXPECT_NO_THROW(costs.price(usageFrom(R"({"input_token_details":{"text_tokens":1}})"), "gpt-realtime"));

    EXPECT_EQ(log.countLinesStartingWith("Error processing usage data for costs"), 1) << log.text();
    EXPECT_TRUE(log.contains("session pass closed")) << log.text();
    EXPECT_EQ(costs.reports->calls.size(), 1u) << "the report went out before the pricing failed";
}
