#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tandrel {

class AppRouter;

// The only way screens move: QML's face of the current router. Route names stand for the route
// constants; a bad name, query or location logs and raises a QML error.
class NavigationController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString location READ location NOTIFY changed)
    Q_PROPERTY(QString path READ path NOTIFY changed)
    Q_PROPERTY(QString routeName READ routeName NOTIFY changed)
    // Milliseconds; the instant transition is 0.001.
    Q_PROPERTY(double transitionDuration READ transitionDuration NOTIFY changed)
    // The key of the page the transition is for; other pages enter without one.
    Q_PROPERTY(QString transitionPageKey READ transitionPageKey NOTIFY changed)
    Q_PROPERTY(bool openDrawerMenu READ openDrawerMenu NOTIFY changed)
    Q_PROPERTY(QString miniDisplayMode READ miniDisplayMode NOTIFY changed)

public:
    explicit NavigationController(QObject* parent = nullptr);
    // For tests and the root view: drive this router instead of the configured one.
    explicit NavigationController(AppRouter& router, QObject* parent = nullptr);

    QString location() const;
    QString path() const;
    QString routeName() const;
    double transitionDuration() const;
    QString transitionPageKey() const;
    bool openDrawerMenu() const;
    QString miniDisplayMode() const;

    // routeNames: from the outermost route to the target; query: the last route's record as
    // {useAnimation, openDrawerMenu} or {useAnimation, miniDisplayMode}.
    Q_INVOKABLE void navigate(const QStringList& routeNames, const QVariantMap& query = {});
    Q_INVOKABLE bool pop();
    // The pages the named navigator ("root", "desktop", "settings") holds, bottom first, each as
    // {key, name}; the last one is shown.
    Q_INVOKABLE QVariantList pagesAt(const QString& navigator) const;

signals:
    void changed();

private:
    AppRouter* router() const;
    void fail(const std::exception& error);

    AppRouter* m_router = nullptr;
};

} // namespace tandrel
