#pragma once

#include "SimAnswer.h"

#include <string_view>

namespace tandrel::dawsim {

// A failed answer carrying an error JSON shaped as the host writes its command errors.
SimAnswer hostError(std::string_view type, std::string_view message);

} // namespace tandrel::dawsim
