/*
 * Cancels every state subscription the restoration view holds, on request and again from its
 * destructor, then empties the map.
 */
#include "presentation/bloc_restoration/BlocRestorationWidget.h"

namespace tandrel {

BlocRestorationWidget::BlocRestorationWidget(QQuickItem* parent) : QQuickItem(parent) {}

BlocRestorationWidget::~BlocRestorationWidget()
{
    closeStateSubscriptions();
}

void BlocRestorationWidget::closeStateSubscriptions()
{
    for (auto& [key, subscription] : m_subscriptions)
        subscription.cancel();
    m_subscriptions.clear();
}

} // namespace tandrel
