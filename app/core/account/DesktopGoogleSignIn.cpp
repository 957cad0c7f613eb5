/*
 * Runs Google's browser sign-in as one coroutine. It sets up Qt's OAuth 2 code flow with a
 * loopback reply handler, a random state and a PKCE challenge. Signals from the flow and its
 * network manager fill a shared outcome. The coroutine then waits for that outcome or the timeout
 * and turns the result into an ID token or an error.
 */
#include "DesktopGoogleSignIn.h"

#include "core/account/LoopbackRedirectHandler.h"
#include "core/async/Wakeup.h"
#include "core/errors/AppError.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QRandomGenerator>

#include <memory>
#include <optional>

namespace tandrel {

namespace {

// The generator writes whole 32-bit words, so `bytes` must be a multiple of four; the result is
// base64url without padding, so 48 bytes give 64 characters.
QByteArray randomUrlSafeText(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(raw.data()),
                                         reinterpret_cast<quint32*>(raw.data() + bytes));
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

struct FlowOutcome {
    Wakeup done;
    std::optional<std::string> idToken;
    std::optional<std::string> failure;

    // Keeps only the first failure, and none once a token has arrived, but always wakes the
    // waiter.
    void fail(std::string why)
    {
        if (!failure && !idToken)
            failure = std::move(why);
        done.wake();
    }
};

} // namespace

DesktopGoogleSignIn::DesktopGoogleSignIn(AccountSettings settings, BrowserOpener openBrowser)
    : settings_(std::move(settings)),
      openBrowser_(openBrowser ? std::move(openBrowser) : BrowserOpener(&QDesktopServices::openUrl))
{
}

QCoro::Task<std::string> DesktopGoogleSignIn::signIn()
{
    // Raised before any listener or browser is started.
    if (settings_.googleClientId.empty())
        throw StateError("Google sign-in has no client id set");

    // 32 random bytes (multiples of four for the generator) give the state and the PKCE verifier.
    const QString state = QString::fromLatin1(randomUrlSafeText(32));
    const QByteArray verifier = randomUrlSafeText(48);
    // The challenge is the verifier's SHA-256 digest in base64url; only the verifier, sent at the
    // exchange, matches it.
    const QByteArray challenge = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);

    // Held by each signal handler as well as here, so no handler writes to a freed outcome.
    auto outcome = std::make_shared<FlowOutcome>();
    QNetworkAccessManager network;
    QOAuth2AuthorizationCodeFlow flow;
    flow.setNetworkAccessManager(&network);
    // Parented to the flow, so it is destroyed with the flow when the coroutine ends.
    auto* handler = new LoopbackRedirectHandler(state, &flow);
    flow.setAuthorizationUrl(QUrl(QString::fromStdString(settings_.googleAuthorizationUrl)));
    flow.setAccessTokenUrl(QUrl(QString::fromStdString(settings_.googleTokenUrl)));
    flow.setClientIdentifier(QString::fromStdString(settings_.googleClientId));
    if (!settings_.googleClientSecret.empty())
        flow.setClientIdentifierSharedKey(QString::fromStdString(settings_.googleClientSecret));
    flow.setScope(QStringLiteral("openid email profile"));
    flow.setState(state);
    flow.setReplyHandler(handler);
    // The challenge goes with the browser request and the verifier with the token request, which
    // ties the exchange to this flow.
    flow.setModifyParametersFunction(
        [verifier, challenge](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant>* parameters) {
            if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
                parameters->insert(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
                parameters->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
            } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
                parameters->insert(QStringLiteral("code_verifier"), QString::fromLatin1(verifier));
            }
        });

    BrowserOpener opener = openBrowser_;
    // A browser that cannot be opened ends the wait at once rather than at the timeout.
    QObject::connect(&flow, &QAbstractOAuth::authorizeWithBrowser, &outcome->done, [opener, outcome](const QUrl& url) {
        if (!opener(url))
            outcome->fail("the system browser could not be opened");
    });
    QObject::connect(&flow, &QAbstractOAuth::granted, &outcome->done, [&flow, outcome] {
        // The ID token arrives among the extra tokens of the token reply.
        const QString idToken = flow.extraTokens().value(QStringLiteral("id_token")).toString();
        if (idToken.isEmpty())
            outcome->fail("Google's sign-in gave no ID token");
        else
            outcome->idToken = idToken.toStdString();
        outcome->done.wake();
    });
    QObject::connect(&flow, &QAbstractOAuth2::error, &outcome->done,
                     [outcome](const QString& error, const QString&, const QUrl&) {
                         outcome->fail("Google's sign-in was not completed (" + error.left(64).toStdString() + ")");
                     });
    // Qt reads a refused token exchange without telling the flow: watch the reply itself.
    QObject::connect(&network, &QNetworkAccessManager::finished, &outcome->done,
                     [outcome](QNetworkReply* reply) {
                         // The status is 0 when no HTTP reply came, and the text then names no
                         // status.
                         const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                         if (reply->error() != QNetworkReply::NoError)
                             outcome->fail("Google's token exchange failed"
                                           + (status ? " with status " + std::to_string(status) : std::string()));
                     });

    flow.grant();
    // `finished` is false when the timeout passed before any wake.
    const bool finished = co_await outcome->done.wait(settings_.googleSignInTimeout);
    // Stops the loopback listener whatever the outcome.
    handler->close();
    // Checked in this order: token, then failure, then timeout; a wake with neither a token nor a
    // failure set ends in the last StateError.
    if (outcome->idToken)
        co_return *outcome->idToken;
    if (outcome->failure)
        throw AppError(*outcome->failure);
    if (!finished)
        throw TimeoutError("Google's sign-in did not finish in time");
    throw StateError("Google's sign-in gave no ID token");
}

} // namespace tandrel
