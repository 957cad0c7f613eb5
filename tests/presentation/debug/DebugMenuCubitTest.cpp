/*
 * Tests the debug menu's two holders with recording fakes. It covers their states' equality,
 * hashes and text forms, the agent tester's close order, and the server settings holder's
 * ownership of its repository. Both recording fakes append to one shared journal in the order the
 * holder calls them, so a test reads the order of calls straight off it. The server fake does
 * nothing, so only its reference count is observed.
 */
#include "presentation/debug/DebugMenuAgentTesterCubit.h"
#include "presentation/debug/DebugMenuServerSettingsCubit.h"
#include "agents/orchestrator/OrchestratorAgentRepositoryImpl.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tandrel;
using tandrel::test::waitUntil;

namespace {

// Records its close in the shared journal, so the order against the modality shows.
class JournalTester : public AgentTesterRepository {
public:
    explicit JournalTester(std::vector<std::string>& journal) : m_journal(journal) {}
    QCoro::Task<void> close() override
    {
        m_journal.push_back("tester closed");
        co_return;
    }

private:
    std::vector<std::string>& m_journal;
};

class JournalOrchestrator : public agents::OrchestratorAgentRepositoryImpl {
public:
    explicit JournalOrchestrator(std::vector<std::string>& journal) : m_journal(journal) {}
    // Records the modality, then passes it to the real repository so that its modality stream
    // still publishes.
    void setAgentModality(AgentModality modality) override
    {
        m_journal.push_back("modality " + std::string(enumName(modality)));
        OrchestratorAgentRepositoryImpl::setAgentModality(modality);
    }

private:
    std::vector<std::string>& m_journal;
};

class NoDebugServer : public YoxDebugServerRepository {
public:
    // Ignores responses, since the test only counts references to this object.
    QCoro::Task<void> onAgentResponseDone(std::vector<std::string>) override { co_return; }
};

TEST(DebugMenuStates, InitialStatesAreEqualWithEqualHashesAndReadableTexts)
{
    EXPECT_EQ(DebugMenuAgentTesterState{}, DebugMenuAgentTesterState{});
    EXPECT_EQ(std::hash<DebugMenuAgentTesterState>{}(DebugMenuAgentTesterState{}),
              std::hash<DebugMenuAgentTesterState>{}(DebugMenuAgentTesterState{}));
    EXPECT_EQ(DebugMenuServerSettingsState{}, DebugMenuServerSettingsState{});
    EXPECT_EQ(std::hash<DebugMenuServerSettingsState>{}(DebugMenuServerSettingsState{}),
              std::hash<DebugMenuServerSettingsState>{}(DebugMenuServerSettingsState{}));

    EXPECT_EQ(toString(DebugMenuAgentTesterState{}),
              "DebugMenuAgentTesterState(testFlow: null, stats: null, flowResults: [], isLoading: false, "
              "isTestInProgress: false, error: null)");
    const DebugMenuServerSettingsState server;
    EXPECT_EQ(server.serverPort, 3000);
    EXPECT_EQ(server.serverUri, "http://127.0.0.1:3000");
    EXPECT_EQ(toString(server), "DebugMenuServerSettingsState(serverPort: 3000, serverPortError: null, "
                                "serverUri: http://127.0.0.1:3000, isRunning: false, apiKey: , error: null)");

    // Fields still tell states apart, and a key never shows in the text.
    DebugMenuAgentTesterState loaded;
    loaded.testFlow = AgentTestFlow{};
    loaded.flowResults = {AgentTestFlowResults{}};
    EXPECT_NE(loaded, DebugMenuAgentTesterState{});
    // rfind with start position 0 returning 0 means that the text begins with the given prefix.
    EXPECT_EQ(toString(loaded).rfind("DebugMenuAgentTesterState(testFlow: AgentTestFlow(), stats: null, "
                                     "flowResults: [AgentTestFlowResults()]",
                                     0),
              0u);
    DebugMenuServerSettingsState keyed;
    keyed.apiKey = "sk-debug-123";
    // A key that has been set never appears in the text form.
    EXPECT_EQ(toString(keyed).find("sk-debug-123"), std::string::npos);
}

// close stops the tester first and only then sets the modality to voice. The stream may deliver
// later, so the test waits for voice to be published.
TEST(DebugMenuAgentTester, ClosingStopsTheTesterThenReturnsTheOrchestratorToVoice)
{
    std::vector<std::string> journal;
    auto orchestrator = std::make_shared<JournalOrchestrator>(journal);
    std::vector<AgentModality> published;
    auto subscription = orchestrator->agentModalityStream().listen([&](AgentModality m) { published.push_back(m); });
    DebugMenuAgentTesterCubit cubit(std::make_shared<JournalTester>(journal), orchestrator);
    EXPECT_EQ(cubit.state(), DebugMenuAgentTesterState{});
    EXPECT_FALSE(cubit.isLoading());
    EXPECT_FALSE(cubit.testFlow().isValid());

    cubit.close();
    EXPECT_EQ(journal, (std::vector<std::string>{"tester closed", "modality voice"}));
    EXPECT_TRUE(cubit.isClosed());
    EXPECT_TRUE(cubit.isEffectsClosed());
    EXPECT_THROW(cubit.emitEffect(DebugMenuAgentTesterEffect{}), StateError);
    EXPECT_TRUE(waitUntil([&] { return published == std::vector<AgentModality>{AgentModality::voice}; }));

    cubit.close(); // a second close does nothing more
    // The journal still has two entries, so the second close called neither fake.
    EXPECT_EQ(journal.size(), 2u);
}

TEST(DebugMenuServerSettings, KeepsNoReferenceToTheServerAndClosesItsEffects)
{
    auto server = std::make_shared<NoDebugServer>();
    DebugMenuServerSettingsCubit cubit(server);
    // A use count of 1 shows that the holder kept no copy of the shared pointer.
    EXPECT_EQ(server.use_count(), 1);
    EXPECT_EQ(cubit.serverPort(), 3000);
    EXPECT_EQ(cubit.serverUri(), "http://127.0.0.1:3000");
    EXPECT_FALSE(cubit.isRunning());
    EXPECT_FALSE(cubit.serverPortError().isValid());
    EXPECT_EQ(cubit.stateTypeName(), "DebugMenuServerSettingsState");
    cubit.close();
    EXPECT_TRUE(cubit.isEffectsClosed());
    EXPECT_THROW(cubit.emitEffect(DebugMenuServerSettingsEffect{}), StateError);
}

} // namespace
