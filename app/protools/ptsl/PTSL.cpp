/*
 * instance returns the test bridge when one is set, else the shared native PTSLImpl. The test
 * pointer is never owned here.
 */
#include "PTSL.h"

#include "protools/ptsl/PTSLImpl.h"

namespace tandrel::ptsl {

namespace {
PTSL* g_testBridge = nullptr;
}

PTSL& PTSL::instance()
{
    if (g_testBridge)
        return *g_testBridge;
    return PTSLImpl::instance();
}

void PTSL::setInstanceForTesting(PTSL* bridge)
{
    g_testBridge = bridge;
}

} // namespace tandrel::ptsl
