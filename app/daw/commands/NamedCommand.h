#pragma once

#include "daw/commands/Command.h"
#include "daw/commands/CommandType.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

namespace tandrel {

// A class name usable as a template argument.
template <std::size_t N>
struct CommandName {
    char chars[N]{};

    constexpr CommandName(const char (&text)[N]) { std::copy_n(text, N, chars); }
    constexpr std::string_view view() const { return {chars, N - 1}; }
};

// Gives a concrete command its kind and class name, so each class only states its arguments
// and the facade call it makes.
template <CommandType Type, CommandName Name, class Base>
class NamedCommand : public Base {
public:
    static constexpr CommandType kType = Type;
    static constexpr std::string_view kClassName = Name.view();

    CommandType commandType() const override { return Type; }
    std::string_view className() const override { return Name.view(); }

protected:
    template <class... Args>
    explicit NamedCommand(Args&&... args)
        : Base(std::forward<Args>(args)...)
    {
    }
};

template <class T, CommandType Type, CommandName Name>
using BasicCommand = NamedCommand<Type, Name, Command<T>>;

} // namespace tandrel
