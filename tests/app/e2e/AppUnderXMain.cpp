#include "support/desktop/VirtualDesktop.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <iostream>

namespace tandrel::test {
// Set by main: the display the program runs on, or nothing (then the cases skip with the reason).
VirtualDesktop* desktop = nullptr;
std::string noDesktopReason;
} // namespace tandrel::test

// The test process joins the display too, so it can take screenshots of what the program shows.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<tandrel::test::VirtualDesktop> desktop;
    if (!::testing::GTEST_FLAG(list_tests)) {
        desktop = tandrel::test::VirtualDesktop::start({1920, 1200, true}, &tandrel::test::noDesktopReason);
        if (!desktop)
            std::cerr << "Program tests skipped: " << tandrel::test::noDesktopReason << "\n";
    }
    if (desktop) {
        desktop->useForThisProcess();
        tandrel::test::desktop = desktop.get();
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (tandrel::test::noDesktopReason.empty())
            tandrel::test::noDesktopReason = "no desktop";
    }
    int result = 0;
    {
        QGuiApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
