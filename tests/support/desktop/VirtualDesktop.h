#pragma once

#include <QStringList>

#include <memory>
#include <string>
#include <sys/types.h>

namespace tandrel::test {

// An X display of a test's own: Xvfb on a free display number with openbox managing its windows.
// Start it before the QGuiApplication, point DISPLAY at it and use the "xcb" platform; both
// programs stop when it goes.
class VirtualDesktop {
public:
    struct Options {
        int width = 2560;
        int height = 1600;
        bool windowManager = true;
    };

    // Nothing when Xvfb (or, when asked for, openbox) is not installed or does not come up;
    // `whyNot` then says why.
    static std::unique_ptr<VirtualDesktop> start(const Options& options, std::string* whyNot = nullptr);
    ~VirtualDesktop();

    VirtualDesktop(const VirtualDesktop&) = delete;
    VirtualDesktop& operator=(const VirtualDesktop&) = delete;

    // ":<number>"
    const std::string& display() const { return m_display; }
    // Sets DISPLAY (and the xcb platform) for this process, before Qt starts.
    void useForThisProcess() const;

    // Runs xdotool on this display and returns what it printed (trimmed); empty on failure.
    QString xdotool(const QStringList& arguments, int* exitCode = nullptr) const;
    // Runs xprop on this display: the value of a property of a window, as it prints it.
    QString xprop(const QString& windowId, const QString& property) const;

    // Whether a program can be found on PATH.
    static bool installed(const char* program);

private:
    VirtualDesktop() = default;
    bool waitForWindowManager(int timeoutMs) const;
    QString run(const QString& program, const QStringList& arguments, int* exitCode) const;

    std::string m_display;
    pid_t m_server = -1;
    pid_t m_windowManager = -1;
};

} // namespace tandrel::test
