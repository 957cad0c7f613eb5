#pragma once

namespace tandrel {

// Lowest first. An event has one of trace to fatal; off is only a threshold.
enum class LogLevel { trace, debug, info, warning, error, fatal, off };

} // namespace tandrel
