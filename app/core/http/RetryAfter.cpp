#include "core/http/RetryAfter.h"

#include <QDateTime>
#include <QString>

#include <algorithm>

namespace tandrel {

std::optional<std::chrono::seconds> retryAfterDelay(const QByteArray& value)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool isNumber = false;
    const qlonglong seconds = text.toLongLong(&isNumber);
    if (isNumber)
        return seconds < 0 ? std::nullopt : std::optional(std::chrono::seconds(seconds));
    // Qt reads RFC 2822 dates, which write the zone as "+0000" where HTTP-dates write "GMT".
    QString date = QString::fromLatin1(text);
    if (date.endsWith(u" GMT"))
        date = date.chopped(4) + QStringLiteral(" +0000");
    const QDateTime at = QDateTime::fromString(date, Qt::RFC2822Date);
    if (!at.isValid())
        return std::nullopt;
    return std::chrono::seconds(std::max<qint64>(0, QDateTime::currentDateTimeUtc().secsTo(at)));
}

} // namespace tandrel
