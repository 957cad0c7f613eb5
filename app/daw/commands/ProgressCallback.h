#pragma once

#include <functional>

namespace tandrel {

// Reports how far a DAW operation has got, as a fraction from 0 to 1.
using ProgressCallback = std::function<void(double)>;

} // namespace tandrel
