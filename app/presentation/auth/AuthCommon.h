#pragma once

#include "presentation/auth/UrlLauncher.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <string>

// What the sign-in and sign-up holders share.
namespace tandrel::auth {

// The text without the white space around it.
std::string trimmed(const std::string& text);
// The terms-of-use page through the launcher (the default one when none was handed in).
void openTermsAndConditions(const std::shared_ptr<UrlLauncher>& launcher);
// Leaves the application: the handed-in exit, else the application's own quit.
void leaveApplication(const std::function<void()>& exit);
// An error-level line with the error and the stack trace.
void logFailure(const std::string& message, std::exception_ptr error);

inline constexpr const char* kGoogleSignInFailed = "Error during Sign-in with Google";

// One request with the holder busy. The busy flag drops again also when the request fails (the
// failure is logged under `failure`), unless the holder was closed meanwhile.
template <class Holder>
QCoro::Task<void> whileLoading(Holder* holder, std::function<QCoro::Task<void>()> request, std::string failure)
{
    QPointer<Holder> self(holder);
    holder->setLoading(true);
    try {
        auto running = request();
        co_await std::move(running);
    } catch (...) {
        logFailure(failure, std::current_exception());
    }
    if (self && !self->isClosed())
        self->setLoading(false);
}

} // namespace tandrel::auth
