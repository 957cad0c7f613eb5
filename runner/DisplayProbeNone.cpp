#include "DisplayProbe.h"

namespace tandrel::runner {

// No X connection on this platform (macOS): the application never shows on X.
std::optional<bool> x11DirectRendering() { return std::nullopt; }

} // namespace tandrel::runner
