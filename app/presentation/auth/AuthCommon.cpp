/*
 * Holds the steps that the sign-in and sign-up holders share: trimming field text, opening the
 * terms page, leaving the application, and logging a failure together with the current stack.
 */
#include "presentation/auth/AuthCommon.h"

#include "core/config/AppConstants.h"
#include "core/errors/AppError.h"
#include "core/log/LogService.h"
#include "core/log/StackTrace.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMetaObject>

namespace tandrel {

void DesktopServicesUrlLauncher::launch(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

namespace auth {

std::string trimmed(const std::string& text)
{
    return QString::fromStdString(text).trimmed().toStdString();
}

void openTermsAndConditions(const std::shared_ptr<UrlLauncher>& launcher)
{
    const QUrl url(QString::fromLatin1(AppConstants::termsAndConditionsUrl));
    if (launcher) {
        launcher->launch(url);
        return;
    }
    // Without a handed-in launcher, a temporary desktop launcher opens the page through
    // QDesktopServices.
    DesktopServicesUrlLauncher().launch(url);
}

void leaveApplication(const std::function<void()>& exit)
{
    // A handed-in exit replaces the quit entirely, and the application object is not touched.
    if (exit) {
        exit();
        return;
    }
    // Queued, so the tap that asked for it finishes first.
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

void logFailure(const std::string& message, std::exception_ptr error)
{
    // The trace is taken here, so it shows the path to this logging call, not where the error was
    // thrown.
    LogService::e(message, errorText(error), currentStackTrace());
}

} // namespace auth
} // namespace tandrel
