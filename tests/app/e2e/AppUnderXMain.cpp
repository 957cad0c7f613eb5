#include "support/desktop/DesktopTestMain.h"

// The test process joins the program's display too, so it can take screenshots of what the
// program shows.
int main(int argc, char** argv)
{
    return tandrel::test::runTestsOnVirtualDesktop(argc, argv, {1920, 1200, true}, "Program tests");
}
