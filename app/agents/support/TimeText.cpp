/*
 * Formats a system-clock instant as local-time text by handing its millisecond count to QDateTime;
 * any part of a second is dropped by the pattern.
 */
#include "TimeText.h"

#include <QDateTime>

namespace tandrel::agents {

std::string localTimeText(std::chrono::system_clock::time_point time)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss")).toStdString();
}

} // namespace tandrel::agents
