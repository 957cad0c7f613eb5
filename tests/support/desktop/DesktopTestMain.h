#pragma once

#include "support/desktop/VirtualDesktop.h"

#include <string>

namespace tandrel::test {

// Set by runTestsOnVirtualDesktop: the display the cases run on, or nothing (then they fail with
// this reason).
extern VirtualDesktop* desktop;
extern std::string noDesktopReason;

// The main of a test program whose cases need an X display with a window manager: starts Xvfb and
// openbox of its own, joins it and runs the cases under a QGuiApplication. Without a display (Xvfb
// or openbox missing, or not up within its bound) the cases fail with the reason, and so does the
// run; `what` names them in the line that says so. A run that skipped a case and failed none ends
// with the skipped code (support/TestExitCode.h).
int runTestsOnVirtualDesktop(int argc, char** argv, const VirtualDesktop::Options& options, const char* what);

} // namespace tandrel::test
