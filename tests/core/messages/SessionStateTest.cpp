/*
 * Checks that DawSessionStateDataSource starts each snapshot by asking the facade for the session
 * name. The name is taken only from an answer that carries a value. A failure, an exception or a
 * success without a value gives an empty name, and the test expects no exception to escape. Each
 * call reads the facade anew.
 */
#include "core/messages/DawSessionStateDataSource.h"
#include "daw/fakes/RecordingDAWFacade.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace tandrel;
using namespace tandrel::test;

TEST(DawSessionStateDataSource, TakesTheAgentsSnapshotNamingTheOpenSessionOrNothing)
{
    struct Case {
        const char* name;
        FakeAnswer answer;
        std::string expected;
        bool throws = false;
    };
    std::vector<Case> cases;
    cases.push_back({"open session", FakeAnswer::withValue(std::string("Mix 12")), "Mix 12"});
    cases.push_back({"failure result", FakeAnswer::failure("no session open"), ""});
    cases.push_back({"exception", FakeAnswer::exception("bridge gone"), "", true});
    cases.push_back({"success without value", FakeAnswer::successWithoutValue(), ""});
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto facade = std::make_shared<RecordingDAWFacade>();
        facade->script("getSessionName", c.answer);
        DawSessionStateDataSource source(facade);
        // Only the name field is compared, and for the exception case this line also requires that
        // the exception is absorbed rather than propagated.
        EXPECT_EQ(run(source.getCurrentSessionState()).name, c.expected);
        // A copy of the operation log is kept so the second call's growth can be measured against
        // it.
        const auto asked = facade->operations();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front(), "getSessionName");
        // The whole snapshot the agents take, not the name alone (a DAW that throws ends it early).
        if (!c.throws)
            EXPECT_GT(asked.size(), 4u);
        // If the snapshot were cached from the first call, no further operations would be recorded
        // and the next check would fail.
        run(source.getCurrentSessionState());
        EXPECT_GT(facade->operations().size(), asked.size()) << "taken anew each time";
    }
}
