#include "support/desktop/DesktopTestMain.h"

#include "support/PrivateHome.h"
#include "support/TestExitCode.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <dlfcn.h>
#include <link.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace tandrel::test {

namespace {

// Mesa unloads its GL driver when the display closes, before the leak check at exit; what the
// driver still holds from its own globals would then show as leaks with no library name to
// suppress them by. Kept mapped, the check sees them held.
void keepGlDriversLoaded()
{
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.size() > 7 && name.compare(name.size() - 7, 7, "_dri.so") == 0)
                static_cast<std::vector<std::string>*>(found)->push_back(name);
            return 0;
        },
        &drivers);
    // Outside the walk: it holds the loader's lock.
    for (const auto& driver : drivers)
        dlopen(driver.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace

VirtualDesktop* desktop = nullptr;
std::string noDesktopReason;

int runTestsOnVirtualDesktop(int argc, char** argv, const VirtualDesktop::Options& options, const char* what)
{
    // Before the display: Xvfb and openbox get the private home too.
    usePrivateHomeForThisProcess();
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<VirtualDesktop> started;
    // Listing the cases needs no display.
    if (!::testing::GTEST_FLAG(list_tests)) {
        started = VirtualDesktop::start(options, &noDesktopReason);
        if (!started)
            std::cerr << what << " FAILED: they need an X display: " << noDesktopReason << "\n";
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
        keepGlDriversLoaded();
    }
    desktop = nullptr;
    // Without the display the run fails, even when the cases chosen never asked for it.
    if (!started && !::testing::GTEST_FLAG(list_tests))
        return 1;
    return exitCodeWithSkips(result);
}

} // namespace tandrel::test
