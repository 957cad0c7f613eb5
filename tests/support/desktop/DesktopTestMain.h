#pragma once

#include "support/desktop/VirtualDesktop.h"

#include <string>

namespace tandrel::test {

// Set by runTestsOnVirtualDesktop: the display the cases run on, or nothing (then they skip with
// this reason).
extern VirtualDesktop* desktop;
extern std::string noDesktopReason;

// The main of a test program whose cases need an X display with a window manager: starts Xvfb and
// openbox of its own, joins it and runs the cases under a QGuiApplication. Without Xvfb the cases
// are listed and skip; `what` names them in the line that says so.
int runTestsOnVirtualDesktop(int argc, char** argv, const VirtualDesktop::Options& options, const char* what);

} // namespace tandrel::test
