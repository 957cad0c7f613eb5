/*
 * Holds one DAW simulator process and one ProToolsFacade in static members shared by every test of
 * the program. start points the PTSL library at the build folder, shortens the request deadline
 * and puts the fakebin folder first on PATH before launching the simulator and initialising the
 * facade; stop releases them again. Tests reach both through the accessors, read the simulator's
 * state as JSON and filter its request log by command id, while the free helpers build answers to
 * inject and create sessions. Every accessor dereferences what start set, so start must come
 * first.
 */
#include "FacadeTestBed.h"

#include "core/assets/AssetBundleImpl.h"
#include "protools/runner/ProToolsCommandRunner.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace tandrel::test {

using namespace std::chrono_literals;

void FacadeTestBed::start()
{
    // The simulator pointer is the started flag: once set, later calls return at once.
    if (s_sim)
        return;
    const std::string bin = binDir();
    ::setenv("TANDREL_PTSL_LIBRARY", (bin + "/ptsl.framework/ptsl").c_str(), 1);
    // A host that does not answer fails a request after this long instead of 30 seconds.
    ::setenv("TANDREL_PTSL_DEADLINE_MS", "1500", 1);
    // PATH may be unset; fakebin goes first so its programs are found before system ones of the
    // same name.
    const char* path = std::getenv("PATH");
    ::setenv("PATH", (bin + "/fakebin:" + (path ? path : "")).c_str(), 1);

    s_sim = std::make_unique<dawsim::DawSimProcess>();
    s_sim->exportAddress();

    // The runner reads its scripts from the assets folder of the build, until stop clears it.
    ProToolsCommandRunner::setAssetBundle(std::make_shared<AssetBundleImpl>(bin + "/assets"));
    // Short runner timings so tests do not wait out long ones; stop resets them to the defaults
    // with {}.
    ProToolsCommandRunner::setTimings({10ms, std::chrono::microseconds(500'000), 10'000ms});

    s_facade = std::make_shared<ProToolsFacade>(std::make_shared<FixedSessionFolder>(sessionFolder));
    // A failed initialisation throws, which ends the suite's setup instead of letting each test
    // fail on its own.
    if (!s_facade->init())
        throw std::runtime_error("The PTSL bridge did not initialise");
}

void FacadeTestBed::stop()
{
    // The runner's globals are cleared first, then the facade is released before the simulator.
    ProToolsCommandRunner::setAssetBundle(nullptr);
    ProToolsCommandRunner::setTimings({});
    s_facade.reset();
    s_sim.reset();
}

dawsim::DawSimProcess& FacadeTestBed::sim()
{
    // Undefined before start or after stop, as are the other accessors.
    return *s_sim;
}

ProToolsFacade& FacadeTestBed::facade()
{
    return *s_facade;
}

std::shared_ptr<ProToolsFacade> FacadeTestBed::sharedFacade()
{
    facade();
    return s_facade;
}

nlohmann::ordered_json FacadeTestBed::state()
{
    // ordered_json keeps keys in the order the simulator wrote them; malformed text throws.
    return nlohmann::ordered_json::parse(s_sim->stateJson());
}

std::vector<std::string> FacadeTestBed::bodies(std::int32_t commandId)
{
    std::vector<std::string> out;
    // Keeps the log's order; no matching request gives an empty vector.
    for (const auto& request : s_sim->requestLog())
        if (request.commandId == commandId)
            out.push_back(request.body);
    return out;
}

std::vector<std::int32_t> FacadeTestBed::commandIds()
{
    std::vector<std::int32_t> out;
    for (const auto& request : s_sim->requestLog())
        out.push_back(request.commandId);
    return out;
}

dawsim::SimAnswer answerWithBody(std::string body)
{
    dawsim::SimAnswer answer;
    answer.body = std::move(body);
    return answer;
}

dawsim::SimAnswer failedAnswer(std::string error)
{
    dawsim::SimAnswer answer;
    // Only status, progress and error are set; the body keeps its default.
    answer.status = 4;
    answer.progress = 0;
    answer.error = std::move(error);
    return answer;
}

void createSessionOrFail(const std::string& name)
{
    CreateSessionParams params;
    params.sessionName = name;
    const auto result = run(FacadeTestBed::facade().createSession(params, {}));
    // A fatal assertion here returns only from this helper, not from the calling test.
    ASSERT_TRUE(result.isSuccess()) << result.error().value_or("");
}

} // namespace tandrel::test
