#include "NoticeLineHolder.h"

#include "core/notices/NoticeLine.h"
#include "core/platform/TestTrace.h"

namespace tandrel {

NoticeLineHolder::NoticeLineHolder(QObject* parent) : QObject(parent)
{
    // Listening first: a change between the two steps is heard, not lost.
    m_subscription = NoticeLine::listen([this](const std::string& text) { show(QString::fromStdString(text)); });
    m_text = QString::fromStdString(NoticeLine::text());
    if (!m_text.isEmpty())
        testTrace("NOTICE", m_text.toStdString());
}

void NoticeLineHolder::show(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    testTrace("NOTICE", m_text.toStdString());
    emit textChanged();
}

} // namespace tandrel
