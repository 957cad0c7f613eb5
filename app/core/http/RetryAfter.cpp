#include "core/http/RetryAfter.h"

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <limits>

namespace tandrel {

std::optional<std::int64_t> retryAfterSeconds(const QByteArray& value)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool isNumber = false;
    const qlonglong seconds = text.toLongLong(&isNumber);
    if (isNumber)
        return seconds < 0 ? std::nullopt : std::optional<std::int64_t>(seconds);
    // Digits past what a 64-bit count holds: the longest wait there is, which every caller caps.
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::numeric_limits<std::int64_t>::max();
    // Qt reads RFC 2822 dates, which write the zone as "+0000" where HTTP-dates write "GMT".
    QString date = QString::fromLatin1(text);
    if (date.endsWith(u" GMT"))
        date = date.chopped(4) + QStringLiteral(" +0000");
    const QDateTime at = QDateTime::fromString(date, Qt::RFC2822Date);
    if (!at.isValid())
        return std::nullopt;
    return std::max<qint64>(0, QDateTime::currentDateTimeUtc().secsTo(at));
}

} // namespace tandrel
