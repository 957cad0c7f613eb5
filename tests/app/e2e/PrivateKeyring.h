#pragma once

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>

namespace tandrel::test {

// A D-Bus session bus of the test's own with a Secret Service on it (gnome-keyring), its login
// keyring made and unlocked with a throwaway password, all under a temporary home: a program given
// busAddress() keeps its secrets there and never in the machine's own keyring. The bus starts
// nothing by itself, so no other keyring can answer in its place.
class PrivateKeyring {
public:
    // Nothing when dbus-daemon or gnome-keyring-daemon is not installed or does not come up;
    // `whyNot` then says why.
    static std::unique_ptr<PrivateKeyring> start(std::string* whyNot);
    ~PrivateKeyring();

    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;

    const QString& busAddress() const { return m_address; }

    // How many items the keyring holds whose attributes include these; nothing when it does not
    // answer.
    std::optional<int> itemsWith(const QMap<QString, QString>& attributes) const;
    // The secret of the one item whose attributes include these; nothing when there is not
    // exactly one or the keyring does not answer.
    std::optional<QByteArray> secretWith(const QMap<QString, QString>& attributes) const;

private:
    PrivateKeyring() = default;
    bool serviceOnBus() const;
    std::optional<QList<QDBusObjectPath>> search(const QMap<QString, QString>& attributes) const;
    QDBusMessage call(const QString& path, const QString& interface, const QString& method, const QVariantList& arguments) const;

    QTemporaryDir m_root;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_address;
    QString m_connectionName;
};

} // namespace tandrel::test
