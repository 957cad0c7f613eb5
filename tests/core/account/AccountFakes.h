#pragma once

#include "core/account/CrashReporterUser.h"
#include "core/account/GoogleSignIn.h"
#include "core/analytics/AnalyticsProvider.h"
#include "core/errors/AppError.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tandrel::test {

// Records every call as one line: "logLogin password", "setUserId uid-1", "logEvent x {…}".
class RecordingAnalyticsProvider : public AnalyticsProvider {
public:
    std::vector<std::string> calls;
    // Raises on the calls whose line starts with it.
    std::optional<std::string> failOn;

    QCoro::Task<void> logEvent(std::string name, Json parameters) override
    {
        return record("logEvent " + name + " " + parameters.dump());
    }
    QCoro::Task<void> logScreenView(std::string screenClass, std::string screenName) override
    {
        return record("logScreenView " + screenClass + " " + screenName);
    }
    QCoro::Task<void> logLogin(std::string method) override { return record("logLogin " + method); }
    QCoro::Task<void> logSignUp(std::string method) override { return record("logSignUp " + method); }
    QCoro::Task<void> logAppOpen() override { return record("logAppOpen"); }
    QCoro::Task<void> setUserId(std::optional<std::string> userId) override
    {
        return record("setUserId " + userId.value_or("null"));
    }
    QCoro::Task<void> setDefaultParameters(Json parameters) override
    {
        return record("setDefaultParameters " + parameters.dump());
    }

    bool called(const std::string& line) const { return std::find(calls.begin(), calls.end(), line) != calls.end(); }

private:
    QCoro::Task<void> record(std::string line)
    {
        calls.push_back(line);
        if (failOn && line.rfind(*failOn, 0) == 0)
            throw AppError("analytics down");
        co_return;
    }
};

class RecordingCrashReporter : public CrashReporterUser {
public:
    std::vector<CrashReportUser> users;

    QCoro::Task<void> setUser(CrashReportUser user) override
    {
        users.push_back(std::move(user));
        co_return;
    }
};

// Google's flow as a test scripts it: an ID token, or a failure.
class ScriptedGoogleSignIn : public GoogleSignIn {
public:
    std::optional<std::string> idToken;

    QCoro::Task<std::string> signIn() override
    {
        if (!idToken)
            throw AppError("the user closed Google's page");
        co_return *idToken;
    }
};

// An unsigned Google ID token, which the emulator takes as it takes a real one.
std::string fakeGoogleIdToken(const std::string& subject, const std::string& email, const std::string& name);

} // namespace tandrel::test
