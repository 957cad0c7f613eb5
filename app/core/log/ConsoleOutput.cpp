/*
 * A spdlog sink that prints only each message's payload through plainPrint and flushes standard
 * output on demand.
 */
#include "ConsoleOutput.h"

#include "core/config/PlainPrint.h"

#include <cstdio>

namespace tandrel {

void ConsoleOutput::sink_it_(const spdlog::details::log_msg& message)
{
    plainPrint(std::string_view(message.payload.data(), message.payload.size()));
}

void ConsoleOutput::flush_()
{
    std::fflush(stdout);
}

} // namespace tandrel
