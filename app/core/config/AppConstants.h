#pragma once

namespace tandrel {

// Fixed addresses of the application. Their hosts are build settings (see app/core/CMakeLists.txt).
struct AppConstants {
    // The maker's terms-of-use page, opened from the authentication screens.
    static const char* const termsAndConditionsUrl;
};

} // namespace tandrel
