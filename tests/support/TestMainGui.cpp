#include "PrivateHome.h"
#include "TestExitCode.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

// For tests that create windows; they run on Qt's offscreen platform.
int main(int argc, char** argv)
{
    tandrel::test::usePrivateHomeForThisProcess();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return tandrel::test::exitCodeWithSkips(RUN_ALL_TESTS());
}
