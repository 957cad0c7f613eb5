#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

namespace tandrel::test {

// Makes `root` a home of its own for a child process: its XDG folders (the runtime one readable by
// the user alone, as XDG asks) and the variables that point there.
inline void usePrivateHome(const QString& root, QProcessEnvironment& environment)
{
    for (const char* sub : {"config", "share", "cache", "runtime"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("HOME"), root);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + "/config");
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + "/share");
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + "/cache");
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + "/runtime");
}

} // namespace tandrel::test
