// The program's end as the user meets it: the analytics events of the last moments, still waiting
// for their batch, reach the service before the program ends, whether the system asks it to stop
// or the user closes its window.
#include "RunningApp.h"
#include "UnderXPlaces.h"
#include "UnderXSteps.h"

#include "analyticspeer/AnalyticsPeer.h"

#include <csignal>

using tandrel::test::RunningApp;
using namespace tandrel::test::underx;

namespace {

const std::string kAppId = "1:42:android:e2e0exit";
const std::string kSecret = "exit-secret";

// The screen events of a page, as the service received them.
int eventsOfScreen(const tandrel::analyticspeer::AnalyticsPeer& peer, const std::string& screenClass)
{
    int count = 0;
    for (const auto& hit : peer.hits())
        for (const auto& [name, params] : hit.events())
            count += params.value("screen_class", std::string()) == screenClass ? 1 : 0;
    return count;
}

} // namespace

TEST(ProgramUnderX, AnalyticsGatheredJustBeforeTheQuitReachTheServiceBeforeTheProgramEnds)
{
    REQUIRE_DESKTOP();
    for (const bool stopRequest : {true, false}) {
        SCOPED_TRACE(stopRequest ? "SIGTERM" : "window closed");
        tandrel::analyticspeer::AnalyticsPeer analytics(kAppId, kSecret);
        Peers peers;
        auto options = peers.options();
        options.environment.insert(QStringLiteral("TANDREL_ANALYTICS_URL"), QString::fromStdString(analytics.url()));
        options.environment.insert(QStringLiteral("TANDREL_ANALYTICS_FIREBASE_APP_ID"), QString::fromStdString(kAppId));
        options.environment.insert(QStringLiteral("TANDREL_ANALYTICS_API_SECRET"), QString::fromStdString(kSecret));

        RunningApp app(*tandrel::test::desktop, options);
        ASSERT_TRUE(app.waitForRoute(QStringLiteral("/auth"), kStartLimit)) << app.output().toStdString();
        const QString window = app.windowId(10s);
        ASSERT_FALSE(window.isEmpty());
        settle();
        tandrel::test::desktop->xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        pointAt(window, kSignUpLink.x, kSignUpLink.y);
        ASSERT_TRUE(app.waitForRoute(QStringLiteral("/auth/signUp"), 15s)) << "at " << app.currentRoute().toStdString();

        // At once: the sign-up page's screen events wait for their batch (two seconds).
        if (stopRequest)
            ASSERT_EQ(::kill(static_cast<pid_t>(app.pid()), SIGTERM), 0);
        else
            ASSERT_TRUE(app.closeWindow());
        EXPECT_EQ(app.waitForExit(30s), std::optional<int>(0)) << app.output().toStdString();

        const QByteArray output = app.output();
        // The program waited for the service's answers, so what it sent is here now.
        EXPECT_GE(eventsOfScreen(analytics, "AuthSingUpScreen"), 2) << output.toStdString();
        for (const auto& hit : analytics.hits())
            EXPECT_TRUE(hit.problems.empty()) << testing::PrintToString(hit.problems);
        EXPECT_FALSE(output.contains("Analytics events still")) << output.toStdString();
        EXPECT_FALSE(output.contains("Traces still unsent")) << output.toStdString();
    }
}
