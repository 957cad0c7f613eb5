/*
 * Cleans each incoming level and passes it on only when it changes.
 */
#include "realtime/AudioLevelDataSource.h"

#include <algorithm>
#include <cmath>

namespace tandrel::realtime {

double AudioLevelDataSource::sanitize(double level)
{
    if (!std::isfinite(level))
        return 0.0;
    return std::clamp(level, 0.0, 1.0);
}

void AudioLevelDataSource::publish(BroadcastStream<double>& stream, std::optional<double>& last, double level)
{
    const double value = sanitize(level);
    // An empty optional never equals a value, so the first level is always published.
    if (last == value)
        return;
    last = value;
    stream.add(value);
}

} // namespace tandrel::realtime
