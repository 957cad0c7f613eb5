#pragma once

#include <QtGlobal>

#include <string>

namespace tandrel {

// Routes Qt's warnings and errors into the log as one line each: "Qt error: " and the text.
// Qt's own printing is not called for them; debug and info messages keep it.
void handleErrors();

// The line handleErrors writes for one message (its text and where Qt reported it).
struct QtErrorLine {
    std::string message;
    std::string error;
    std::string stackTrace;
};
QtErrorLine qtErrorLine(const QMessageLogContext& context, const QString& text);

} // namespace tandrel
