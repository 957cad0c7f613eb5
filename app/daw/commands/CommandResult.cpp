/*
 * Text helpers for command results: turning a raw error into the wording shown to the user, and
 * the field listing toString prints.
 */
#include "CommandResult.h"

#include <regex>

namespace tandrel {

namespace {

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    std::string::size_type at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        // Searching resumes after the replacement, so a `to` containing `from` cannot loop
        // forever.
        at += to.size();
    }
    return text;
}

std::string trim(const std::string& text)
{
    const char* blanks = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(blanks);
    // An all-blank text gives an empty string.
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

} // namespace

std::string CommandResultCore::makeUserError(const std::string& error)
{
    // `$` ends any line and `.` stops at a line break, so the message is the rest of its line.
    static const std::regex codeLine(R"(code\s+\w+:\s+(.+)$)", std::regex::ECMAScript | std::regex::multiline);
    std::string text = replaceAll(error, "System Error: ", "Error: ");
    std::smatch match;
    // Only the first matching line is kept: "Failed\ncode E42: disk full" gives "disk full".
    if (std::regex_search(text, match, codeLine))
        text = match[1].str();
    return trim(text);
}

std::string CommandResultCore::fieldsText(const std::string& typeName, const std::string& resultText) const
{
    // Absent error texts print as null; the result part is the caller's text as given.
    return "CommandResult<" + typeName + ">{success: " + (m_success ? "true" : "false") + ", error: "
        + m_error.value_or("null") + ", userError: " + m_userError.value_or("null") + ", result: " + resultText + "}";
}

} // namespace tandrel
