/*
 * Builds the terms-of-use address from the base address set by the build, with a built-in fallback
 * host.
 */
#include "AppConstants.h"

#ifndef TANDREL_TERMS_BASE_URL
#define TANDREL_TERMS_BASE_URL "https://www.tandrel.invalid"
#endif

namespace tandrel {

const char* const AppConstants::termsAndConditionsUrl = TANDREL_TERMS_BASE_URL "/terms-of-use";

} // namespace tandrel
