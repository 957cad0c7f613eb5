#include "support/desktop/DesktopTestMain.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <iostream>
#include <memory>

namespace tandrel::test {

VirtualDesktop* desktop = nullptr;
std::string noDesktopReason;

int runTestsOnVirtualDesktop(int argc, char** argv, const VirtualDesktop::Options& options, const char* what)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<VirtualDesktop> started;
    // Listing the cases needs no display.
    if (!::testing::GTEST_FLAG(list_tests)) {
        started = VirtualDesktop::start(options, &noDesktopReason);
        if (!started)
            std::cerr << what << " skipped: " << noDesktopReason << "\n";
    }
    if (started) {
        started->useForThisProcess();
        desktop = started.get();
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (noDesktopReason.empty())
            noDesktopReason = "no desktop";
    }
    int result = 0;
    {
        QGuiApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    desktop = nullptr;
    return result;
}

} // namespace tandrel::test
