#include "TandrelEntry.h"

#include "core/async/UncaughtErrors.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QUrl>

#include <cstdio>

int tandrel_main(int argc, char** argv)
{
    try {
        QGuiApplication app(argc, argv);
        QGuiApplication::setApplicationName(QStringLiteral("Tandrel"));
        QGuiApplication::setApplicationVersion(QStringLiteral(TANDREL_APP_VERSION));

        QQmlApplicationEngine engine;
        QObject::connect(
            &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
            Qt::QueuedConnection);
        engine.load(QUrl(QStringLiteral("qrc:/Tandrel/entry/qml/Main.qml")));
        return app.exec();
    } catch (...) {
        tandrel::reportUncaughtError(std::current_exception());
        return 1;
    }
}
