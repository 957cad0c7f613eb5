/*
 * Lays out one log event as a box of coloured lines: a top border, the error's lines and the stack
 * frames worth showing, the local time, then the message lines prefixed by the level's sign, and a
 * bottom border. Each text is split on newlines by forEachLine, and stack frames pass through
 * withoutFrameNumber and isHiddenFrame before being numbered again from #0. Borders are built
 * once, and only the left edge is drawn, so long lines are not cut.
 */
#include "BoxedLogPrinter.h"

#include "core/log/LocalTimeText.h"
#include "core/log/LogStyle.h"
#include "core/log/StackTrace.h"

#include <array>

namespace tandrel {

namespace {

std::string repeated(std::string_view piece, int count)
{
    std::string out;
    out.reserve(piece.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        out.append(piece);
    return out;
}

const std::string& topBorder()
{
    // A corner plus 79 dashes fills the 80 columns; built on first use and kept.
    static const std::string border = "┌" + repeated("─", BoxedLogPrinter::lineLength - 1);
    return border;
}

const std::string& middleBorder()
{
    static const std::string border = "├" + repeated("┄", BoxedLogPrinter::lineLength - 1);
    return border;
}

const std::string& bottomBorder()
{
    static const std::string border = "└" + repeated("─", BoxedLogPrinter::lineLength - 1);
    return border;
}

template <class F>
void forEachLine(std::string_view text, F&& visit)
{
    std::size_t start = 0;
    while (true) {
        const auto end = text.find('\n', start);
        // A text without a newline gives one line; a trailing newline gives a last empty line, and
        // an empty text one empty line, so a message always adds at least one boxed line.
        visit(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return;
        start = end + 1;
    }
}

std::string_view trimmed(std::string_view text)
{
    // Carriage returns count as space, so lines of a CRLF trace lose them.
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Drops a frame's own number: "#3      name" and " 3# name" both give "name".
std::string_view withoutFrameNumber(std::string_view frame)
{
    frame = trimmed(frame);
    std::size_t i = 0;
    if (i < frame.size() && frame[i] == '#') {
        ++i;
        while (i < frame.size() && isDigit(frame[i]))
            ++i;
        // A '#' with no digits after it is no number, so the frame is kept whole.
        return i > 1 ? trimmed(frame.substr(i)) : frame;
    }
    while (i < frame.size() && isDigit(frame[i]))
        ++i;
    // Needs digits and then '#': "42" alone stays as it is.
    if (i > 0 && i < frame.size() && frame[i] == '#')
        return trimmed(frame.substr(i + 1));
    return frame;
}

bool isHiddenFrame(std::string_view frame)
{
    static constexpr std::array<std::string_view, 15> markers = {
        // the logging code itself
        "tandrel::LogService::", "tandrel::Logger::", "tandrel::BoxedLogPrinter::",
        "tandrel::currentStackTrace", "spdlog::", "boost::stacktrace::",
        // the runtime's core libraries
        "libc.so", "libc++", "libstdc++", "ld-linux", "libsystem_", "libdyld", "__libc_start",
        "/usr/lib/system/", "libgcc_s",
    };
    for (const auto marker : markers) {
        if (frame.find(marker) != std::string_view::npos)
            return true;
    }
    // Exact or word-bounded matches only, so a frame that merely contains "start" is kept.
    return frame == "_start" || frame.starts_with("_start ") || frame.starts_with("start ");
}

} // namespace

const char* BoxedLogPrinter::sign(LogLevel level)
{
    switch (level) {
    case LogLevel::trace: return "";
    case LogLevel::debug: return "🐛";
    case LogLevel::info: return "💡";
    case LogLevel::warning: return "⚠️";
    case LogLevel::error: return "⛔";
    case LogLevel::fatal: return "👾";
    case LogLevel::off: break;
    }
    return "";
}

std::vector<std::string> BoxedLogPrinter::shownFrames(std::string_view stackTrace, std::size_t limit)
{
    std::vector<std::string> frames;
    forEachLine(stackTrace, [&](std::string_view line) {
        // Lines past the limit are still visited but dropped.
        if (frames.size() >= limit)
            return;
        const auto frame = withoutFrameNumber(line);
        if (frame.empty() || isHiddenFrame(frame))
            return;
        // The number counts kept frames, so hidden ones leave no gaps: #0, #1, #2.
        frames.push_back("#" + std::to_string(frames.size()) + "   " + std::string(frame));
    });
    return frames;
}

std::vector<std::string> BoxedLogPrinter::log(const LogEvent& event) const
{
    const LogLevel level = event.level;
    std::vector<std::string> lines;
    const auto add = [&](std::string_view line) { lines.push_back(logstyle::coloured(level, line)); };
    const auto addBoxed = [&](std::string_view prefix, std::string_view line) {
        std::string text;
        text.reserve(prefix.size() + line.size());
        text.append(prefix).append(line);
        add(text);
    };

    add(topBorder());

    if (event.error) {
        forEachLine(*event.error, [&](std::string_view line) { addBoxed("│ ", line); });
        add(middleBorder());

        // Without a trace of its own the event is shown with the present stack, whose logging
        // frames shownFrames hides.
        const std::string current = event.stackTrace ? std::string() : currentStackTrace();
        const auto frames = shownFrames(event.stackTrace ? *event.stackTrace : current, errorFrameCount);
        // No frame left means no frame section and no extra border.
        if (!frames.empty()) {
            for (const auto& frame : frames)
                addBoxed("│ ", frame);
            add(middleBorder());
        }
    }

    addBoxed("│ ", localDateAndTime(event.time));
    add(middleBorder());

    const std::string prefix = std::string("│ ") + sign(level) + " ";
    forEachLine(event.message, [&](std::string_view line) { addBoxed(prefix, line); });

    add(bottomBorder());
    return lines;
}

} // namespace tandrel
