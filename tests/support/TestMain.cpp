#include "PrivateHome.h"
#include "TestExitCode.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

// Every test program owns one Qt application, so streams, timers and coroutines have a loop.
int main(int argc, char** argv)
{
    tandrel::test::usePrivateHomeForThisProcess();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return tandrel::test::exitCodeWithSkips(RUN_ALL_TESTS());
}
