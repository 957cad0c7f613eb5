#include "support/PrivateHome.h"

#include "support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace tandrel::test {

namespace {

// Removes the process's home at exit; a forked child that exits leaves its parent's in place.
struct ProcessHome {
    std::string root;
    pid_t owner = 0;
    ~ProcessHome()
    {
        if (root.empty() || ::getpid() != owner)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

ProcessHome processHome;

// <build>/test-cache when this user may write there, else nothing.
QString sharedCache()
{
    const QString folder = QDir(QString::fromStdString(binDir()) + "/../test-cache").absolutePath();
    if (!QDir().mkpath(folder) || ::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return {};
    return folder;
}

} // namespace

void usePrivateHome(const QString& root, QProcessEnvironment& environment)
{
    for (const char* sub : {"config", "share", "state", "cache", "runtime"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("HOME"), root);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + "/config");
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + "/share");
    environment.insert(QStringLiteral("XDG_STATE_HOME"), root + "/state");
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + "/cache");
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + "/runtime");
    // Set, so libdbus neither falls back to the user's bus nor autolaunches one over X11.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=%1/runtime/no-bus").arg(root));
    // They name the user's own services outside the runtime folder.
    for (const char* name : {"PULSE_SERVER", "PULSE_RUNTIME_PATH", "PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR",
                             "GNOME_KEYRING_CONTROL"})
        environment.remove(QString::fromLatin1(name));
}

void usePrivateHomeForThisProcess()
{
    if (!processHome.root.empty())
        return;
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/tandrel-test-home-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("no private home for the test in the temporary folder");
        std::exit(1);
    }
    processHome.root = pattern.toStdString();
    processHome.owner = ::getpid();

    const auto before = QProcessEnvironment::systemEnvironment();
    auto after = before;
    usePrivateHome(QFile::decodeName(pattern), after);
    if (const QString cache = sharedCache(); !cache.isEmpty())
        after.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    // The cases run on Qt's offscreen platform or on a display of their own; the user's display
    // would only lead to the user's session (PulseAudio publishes its address there).
    const QString platform = after.value(QStringLiteral("QT_QPA_PLATFORM"));
    if (platform.isEmpty() || platform == QLatin1String("offscreen")) {
        for (const char* name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY"})
            after.remove(QString::fromLatin1(name));
    }
    for (const QString& name : before.keys())
        if (!after.contains(name))
            qunsetenv(name.toLocal8Bit().constData());
    for (const QString& name : after.keys())
        if (!before.contains(name) || before.value(name) != after.value(name))
            qputenv(name.toLocal8Bit().constData(), after.value(name).toLocal8Bit());
}

} // namespace tandrel::test
