#pragma once

#if defined(_WIN32)
#define TANDREL_APP_EXPORT __declspec(dllexport)
#else
#define TANDREL_APP_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
// The application library's entry: starts the application and runs it until the last window
// closes. Returns the process exit code.
TANDREL_APP_EXPORT int tandrel_main(int argc, char** argv);
}
