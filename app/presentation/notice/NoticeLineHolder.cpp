#include "NoticeLineHolder.h"

#include "core/notices/NoticeLine.h"
#include "core/platform/EnvironmentSwitch.h"

#include <cstdio>

namespace tandrel {

namespace {
// With TANDREL_TRACE_ROUTES set (as for the routes), a test driving the real program learns what
// the line shows.
void traceNotice(const QString& text)
{
    static const bool enabled = environmentSwitch("TANDREL_TRACE_ROUTES");
    if (enabled)
        std::fprintf(stderr, "NOTICE %s\n", text.toUtf8().constData());
}
} // namespace

NoticeLineHolder::NoticeLineHolder(QObject* parent) : QObject(parent)
{
    // Listening first: a change between the two steps is heard, not lost.
    m_subscription = NoticeLine::listen([this](const std::string& text) { show(QString::fromStdString(text)); });
    m_text = QString::fromStdString(NoticeLine::text());
    if (!m_text.isEmpty())
        traceNotice(m_text);
}

void NoticeLineHolder::show(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    traceNotice(m_text);
    emit textChanged();
}

} // namespace tandrel
