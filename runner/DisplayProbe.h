#pragma once

#include <optional>

namespace tandrel::runner {

// Asks the display server about direct rendering. The platform's part lives in one file per
// platform: DisplayProbeXcb.cpp on X, DisplayProbeNone.cpp where there is no X connection.
//
// Whether the X server the application shows on offers direct rendering (DRI2 or DRI3);
// nothing when the application does not show on X. Needs the application object.
std::optional<bool> x11DirectRendering();

} // namespace tandrel::runner
