#pragma once

#include "core/account/AccountSettings.h"
#include "core/account/GoogleSignIn.h"

#include <QUrl>

#include <functional>

namespace tandrel {

// Google's sign-in for an installed application: the system browser shows Google's page, the
// answer comes back to a one-time listener on 127.0.0.1, and the code is exchanged for the
// tokens with PKCE (S256) and a random state.
class DesktopGoogleSignIn : public GoogleSignIn {
public:
    using BrowserOpener = std::function<bool(const QUrl&)>;

    // `openBrowser` defaults to the system browser.
    explicit DesktopGoogleSignIn(AccountSettings settings, BrowserOpener openBrowser = {});

    QCoro::Task<std::string> signIn() override;

private:
    AccountSettings settings_;
    BrowserOpener openBrowser_;
};

} // namespace tandrel
