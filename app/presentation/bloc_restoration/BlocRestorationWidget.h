#pragma once

#include "core/json/Json.h"
#include "core/streams/Subscription.h"

#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace tandrel {

// The serializer of one state type. None is registered and no holder takes part in restoration;
// the type is kept so a holder can join later.
template <class S>
class BlocStateSerializer {
public:
    virtual ~BlocStateSerializer() = default;
    virtual Json toJson(const S& state) const = 0;
    virtual S fromJson(const Json& json) const = 0;
};

// Gives the serializer of a state type by name, or nothing.
using BlocStateSerializerLookup = std::function<const void*(const QString& stateTypeName)>;

// The root restoration view: shows its children unchanged. Its state subscriptions (none in this
// system) end when it goes.
class BlocRestorationWidget : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString restorationId READ restorationId CONSTANT)

public:
    static constexpr auto kRootRestorationId = "root_restoration_id";

    explicit BlocRestorationWidget(QQuickItem* parent = nullptr);
    ~BlocRestorationWidget() override;

    QString restorationId() const { return QString::fromLatin1(kRootRestorationId); }
    void setSerializerLookup(BlocStateSerializerLookup lookup) { m_lookup = std::move(lookup); }
    bool firstRestorePending() const { return m_firstRestorePending; }
    std::size_t stateSubscriptionCount() const { return m_subscriptions.size(); }
    // BlocStateSerializationMixin.closeStateSubscriptions
    void closeStateSubscriptions();

private:
    BlocStateSerializerLookup m_lookup;
    std::map<std::pair<QString, QString>, Subscription> m_subscriptions;
    bool m_firstRestorePending = true;
};

} // namespace tandrel
