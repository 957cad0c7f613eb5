#pragma once

#include <spdlog/sinks/base_sink.h>

#include <mutex>

namespace tandrel {

// Prints each event's lines to standard output unchanged, all lines of one event in one write.
class ConsoleOutput final : public spdlog::sinks::base_sink<std::mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg& message) override;
    void flush_() override;
};

} // namespace tandrel
