/*
 * Provides the fixture that facade tests share. Once per process it makes a temporary files
 * folder, points the environment at that folder and at the bridge library, and puts a
 * fake-binaries folder ahead of PATH. It then starts the DAW simulator, sets the command runner's
 * assets and timings and initialises the bridge; before each test the simulator is reset. The
 * other helpers read the simulator's state, request log and script log, or drive it directly, so
 * tests can check both what the facade returned and what reached the host.
 */
#include "FacadeSimTest.h"

#include "core/assets/AssetBundleImpl.h"
#include "protools/ptsl/PTSL.h"
#include "protools/ptsl/PtslMessages.h"
#include "protools/runner/ProToolsCommandRunner.h"
#include "support/TestSupport.h"

#include <cstdlib>

namespace tandrel::test {

using namespace std::chrono_literals;

void FacadeSimTest::SetUpTestSuite()
{
    // The bridge connects once per process, to the simulator there is then: simulator, files
    // folder and environment are made once and kept for the whole program (repeats included).
    if (s_sim)
        return;
    // These variables are set before the simulator is created and before the bridge is initialised
    // below.
    s_files = std::make_unique<QTemporaryDir>();
    ::setenv("TANDREL_DAWSIM_FILES_ROOT", s_files->path().toStdString().c_str(), 1);
    ::setenv("TANDREL_PTSL_LIBRARY", (binDir() + "/ptsl.framework/ptsl").c_str(), 1);
    const char* path = std::getenv("PATH");
    s_oldPath = path ? path : "";
    ::setenv("PATH", (binDir() + "/fakebin:" + s_oldPath).c_str(), 1);

    s_sim = std::make_unique<dawsim::DawSimProcess>();
    s_sim->exportAddress();
    ProToolsCommandRunner::setAssetBundle(std::make_shared<AssetBundleImpl>(binDir() + "/assets"));
    ProToolsCommandRunner::setTimings({10ms, std::chrono::microseconds(5'000'000), 20'000ms});
    ASSERT_TRUE(ptsl::PTSL::instance().init());
}

void FacadeSimTest::SetUp()
{
    s_sim->reset();
}

std::string FacadeSimTest::filesRoot()
{
    return s_files->path().toStdString();
}

Json FacadeSimTest::model()
{
    return Json::parse(s_sim->stateJson()).at("tracks");
}

Json FacadeSimTest::modelTrack(const std::string& name)
{
    const Json state = model();
    // The first track with a matching name wins; when none matches, the empty object lets the test
    // go on to fail its later checks instead of stopping.
    for (const auto& track : state.at("tracks"))
        if (track.at("name") == name)
            return track;
    ADD_FAILURE() << "The simulator has no track named " << name;
    return Json::object();
}

void FacadeSimTest::load(const Json& content)
{
    // The content goes to the simulator's dawsim.load script as one JSON text argument; a non-zero
    // exit fails the test with the script's error text.
    const auto answer = s_sim->runScript("dawsim.load", {content.dump()});
    ASSERT_EQ(answer.exitCode, 0) << answer.stderrText;
}

void FacadeSimTest::createSession(const std::string& name)
{
    auto body = ptsl::CreateSessionRequestBody::create(name, ptsl::FileType::FT_WAVE, ptsl::SampleRate::SR_48000,
                                                       filesRoot() + "/Sessions", ptsl::BitDepth::Bit24);
    // The request is sent straight to the bridge as command 0, so the facade under test plays no
    // part in making the session.
    const auto response = ptsl::PTSL::instance().sendRequest(0, ptsl::toIndentedJson(body));
    ASSERT_EQ(response.status, ptsl::CommandStatusType::Completed) << response.responseErrorJson;
}

std::vector<std::string> FacadeSimTest::bodiesOf(int commandId)
{
    std::vector<std::string> bodies;
    // The log is walked from the front, so bodies come out in the order the log holds them.
    for (const auto& request : s_sim->requestLog())
        if (request.commandId == commandId)
            bodies.push_back(request.body);
    return bodies;
}

std::vector<std::vector<std::string>> FacadeSimTest::argumentsOf(const std::string& script)
{
    std::vector<std::vector<std::string>> runs;
    for (const auto& run : s_sim->scriptLog())
        if (run.name == script)
            runs.push_back(run.args);
    return runs;
}

} // namespace tandrel::test
