// Every page the root view ships, reached the way a user reaches it (clicks on the real window of
// the real program), each shown and photographed: a page missing from the table, or misspelt in
// it, leaves the route unreached or its picture blank or equal to another one.

#include "UnderXPlaces.h"

#include <QImage>

#include <map>
#include <utility>
#include <vector>
#include <thread>

using namespace std::chrono_literals;
using tandrel::test::RunningApp;
using namespace tandrel::test::underx;

namespace {

// Whether a picture shows anything: more than a handful of colours.
bool showsSomething(const QImage& image)
{
    if (image.isNull())
        return false;
    std::map<QRgb, int> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (++colours[image.pixel(x, y)] == 1 && colours.size() > 8)
                return true;
    return false;
}

class RoutesUnderX : public SignedInProgramUnderX {
protected:
    // Waits for the route, lets its page settle and photographs it under `name`.
    void reach(RunningApp& app, const QString& route, const QString& name)
    {
        ASSERT_TRUE(app.waitForRoute(route, 15s))
            << "expected " << route.toStdString() << ", at " << app.currentRoute().toStdString() << "\n"
            << app.output().right(4000).toStdString();
        settle();
        shots[route] = screenshot(name);
    }

    void openFromDrawer(RunningApp& app, const QString& window, const QString& route, const QString& name)
    {
        clickDrawerTile(window, route);
        reach(app, route, name);
    }

    std::map<QString, QImage> shots;
};

} // namespace

TEST_F(RoutesUnderX, EveryShippedPageIsReachedByTheUserAndShown)
{
    Peers peers;
    peers.authHost = authHost();
    RunningApp app(*tandrel::test::desktop, peers.options());

    // The account pages: sign-up lies above sign-in and going back finds it again.
    ASSERT_NO_FATAL_FAILURE(reach(app, QStringLiteral("/auth"), QStringLiteral("route-auth.png")));
    const QString window = app.windowId(10s);
    ASSERT_FALSE(window.isEmpty());
    tandrel::test::desktop->xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    pointAt(window, kSignUpLink.x, kSignUpLink.y);
    ASSERT_NO_FATAL_FAILURE(reach(app, QStringLiteral("/auth/signUp"), QStringLiteral("route-auth-signUp.png")));
    pointAt(window, kLogInLink.x, kLogInLink.y);
    ASSERT_TRUE(app.waitForRoute(QStringLiteral("/auth"), 15s)) << "at " << app.currentRoute().toStdString();
    settle();

    ASSERT_FALSE(signInThroughTheScreen(app).isEmpty());
    ASSERT_NO_FATAL_FAILURE(reach(app, QStringLiteral("/talk"), QStringLiteral("route-talk.png")));

    // The desktop shell's pages, each from the drawer.
    for (const auto& [route, name] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("/history"), QStringLiteral("route-history.png")},
             {QStringLiteral("/news"), QStringLiteral("route-news.png")},
             {QStringLiteral("/text"), QStringLiteral("route-text.png")},
             {QStringLiteral("/settings/audio"), QStringLiteral("route-settings-audio.png")}}) {
        SCOPED_TRACE(route.toStdString());
        ASSERT_NO_FATAL_FAILURE(openFromDrawer(app, window, route, name));
    }

    // The settings' second page, from their own menu.
    pointAt(window, kDeviceSettingsItem.x, kDeviceSettingsItem.y);
    ASSERT_NO_FATAL_FAILURE(reach(app, QStringLiteral("/settings/device"), QStringLiteral("route-settings-device.png")));

    // Back to talk, then the small window.
    ASSERT_NO_FATAL_FAILURE(openFromDrawer(app, window, QStringLiteral("/talk"), QStringLiteral("route-talk-again.png")));
    pointAt(window, kMiniSwitch.x, kMiniSwitch.y);
    ASSERT_NO_FATAL_FAILURE(reach(app, QStringLiteral("/mini?useAnimation=false&miniDisplayMode=regular"),
                                  QStringLiteral("route-mini.png")));

    expectCleanStart(app);
    for (const auto& [route, image] : shots) {
        EXPECT_TRUE(showsSomething(image)) << route.toStdString() << " is blank";
        for (const auto& [other, otherImage] : shots)
            if (route < other)
                EXPECT_NE(image, otherImage) << route.toStdString() << " looks like " << other.toStdString();
    }

    ASSERT_TRUE(app.closeWindow());
    EXPECT_EQ(app.waitForExit(30s), std::optional<int>(0));
}
