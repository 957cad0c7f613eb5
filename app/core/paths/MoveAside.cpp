#include "core/paths/MoveAside.h"

#include <QFile>
#include <QFileInfo>

namespace tandrel {

namespace {

// More kept copies than this of one file means something rewrites it in a loop: give up.
constexpr int maxKeptCopies = 1000;

} // namespace

std::string moveAside(const std::string& path, const std::string& tag)
{
    const QString base = QString::fromStdString(path + "." + tag);
    for (int n = 1; n <= maxKeptCopies; ++n) {
        const QString target = n == 1 ? base : base + "-" + QString::number(n);
        const QFileInfo taken(target);
        if (taken.exists() || taken.isSymLink())
            continue;
        // QFile::rename never replaces an existing target (the rename itself refuses one).
        QFile file(QString::fromStdString(path));
        if (file.rename(target))
            return target.toStdString();
        // Taken meanwhile: try the next name; anything else will not get better.
        if (!QFileInfo(target).exists() && !QFileInfo(target).isSymLink())
            return {};
    }
    return {};
}

} // namespace tandrel
