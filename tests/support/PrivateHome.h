#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace tandrel::test {

// Makes `root` a home of its own for a child process: its XDG folders (the runtime one readable by
// the user alone, as XDG asks), the variables that point there, and a session bus address where
// none listens, so neither the user's bus (and keyring) nor the user's sound server is reached.
void usePrivateHome(const QString& root, QProcessEnvironment& environment);

// Gives this test process, and all it starts, such a home in a temporary folder removed at exit.
// Every test program's main calls it before its Qt application is made. What is costly to rebuild
// in each process (GStreamer's plugin registry, Mesa's shaders, compiled QML) is cached in one
// folder of the build that all test processes share, when this user may write there.
void usePrivateHomeForThisProcess();

} // namespace tandrel::test
