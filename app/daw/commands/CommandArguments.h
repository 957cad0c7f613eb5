#pragma once

#include "daw/commands/CommandResult.h"

#include "core/json/EnumTable.h"
#include "core/json/Json.h"

#include <QCoro/QCoroTask>

#include <string>

// Small pieces the command classes share when they show their arguments and answer at once.

namespace tandrel::command_arguments {

// An enum as its name ("audio"), the usual form in a command's arguments.
template <TabledEnum E>
std::string nameOf(E value)
{
    return std::string(enumName(value));
}

// An enum as its text form ("Audio", "Bars/Beats", "48000").
template <TabledEnum E>
std::string textOf(E value)
{
    return std::string(enumText(value));
}

// A result that is there at once, for a run that needs no facade call.
template <class T>
QCoro::Task<CommandResult<T>> readyResult(CommandResult<T> result)
{
    co_return result;
}

} // namespace tandrel::command_arguments
