/*
 * Routes every Qt message above info level into the log service as an error line, with Qt's file,
 * line and function as its trace. Debug and info messages go on to the handler that was installed
 * before.
 */
#include "entry/EntryErrors.h"

#include "core/log/LogService.h"

#include <QString>

namespace tandrel {

namespace {
QtMessageHandler& previousHandler()
{
    // Holds the handler that handleErrors replaced; while it is null, debug and info messages are
    // dropped.
    static QtMessageHandler handler = nullptr;
    return handler;
}

void logQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtDebugMsg || type == QtInfoMsg) {
        if (previousHandler() != nullptr)
            previousHandler()(type, context, text);
        return;
    }
    const QtErrorLine line = qtErrorLine(context, text);
    // An empty trace (the context had no file) is logged as no trace at all.
    LogService::e(line.message, line.error, line.stackTrace.empty() ? std::nullopt : std::optional(line.stackTrace));
}
} // namespace

QtErrorLine qtErrorLine(const QMessageLogContext& context, const QString& text)
{
    QtErrorLine line;
    line.error = text.toStdString();
    line.message = "Qt error: " + line.error;
    // Qt reports where, not a stack: that place is the trace we have.
    if (context.file != nullptr) {
        line.stackTrace = std::string(context.file) + ":" + std::to_string(context.line);
        if (context.function != nullptr)
            line.stackTrace += " " + std::string(context.function);
    }
    return line;
}

void handleErrors()
{
    const QtMessageHandler previous = qInstallMessageHandler(logQtMessage);
    // A second call gets logQtMessage itself back; storing it would make debug messages call
    // themselves endlessly, so the first handler is kept.
    if (previous != logQtMessage)
        previousHandler() = previous;
}

} // namespace tandrel
