#include "TandrelEntry.h"

#include "core/async/UncaughtErrors.h"
#include "entry/MainWindow.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

#include <cstdio>

int tandrel_main(int argc, char** argv)
{
    try {
        QGuiApplication app(argc, argv);
        QGuiApplication::setApplicationName(QStringLiteral("Tandrel"));
        QGuiApplication::setApplicationVersion(QStringLiteral(TANDREL_APP_VERSION));

        QQmlApplicationEngine engine;
        if (!tandrel::loadMainWindow(engine))
            return 1;
        return app.exec();
    } catch (...) {
        tandrel::reportUncaughtError(std::current_exception());
        return 1;
    }
}
