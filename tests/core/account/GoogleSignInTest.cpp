#include "core/account/DesktopGoogleSignIn.h"
#include "core/account/LoopbackRedirectHandler.h"
#include "core/errors/AppError.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tandrel {
namespace {

using namespace std::chrono_literals;

struct Answer {
    // Status stays 0 when no HTTP answer came, so callers read error to tell a refusal from a
    // drop.
    int status = 0; // 0: no answer (refused or dropped)
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// One GET to the loopback listener, waited for here.
Answer get(const QUrl& url)
{
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    // Five seconds at most per request, so a hung listener fails the test instead of blocking it.
    request.setTransferTimeout(5000);
    QNetworkReply* reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The nested loop also runs the listener's own events in this thread, which is what lets it
    // answer the request.
    loop.exec();
    Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->error()};
    reply->deleteLater();
    return answer;
}

QUrl redirect(const QString& base, const QString& code, const QString& state)
{
    QUrl url(base);
    QUrlQuery query;
    query.addQueryItem("code", code);
    query.addQueryItem("state", state);
    url.setQuery(query);
    return url;
}

TEST(LoopbackRedirectHandler, PassesOnOneRedirectWithTheExpectedStateThenStopsListening)
{
    // state-1 is the only state this handler passes on.
    LoopbackRedirectHandler handler("state-1");
    std::vector<QVariantMap> received;
    QObject::connect(&handler, &QAbstractOAuthReplyHandler::callbackReceived,
                     [&](const QVariantMap& values) { received.push_back(values); });
    ASSERT_TRUE(handler.isListening());
    EXPECT_EQ(handler.callback(), QString("http://127.0.0.1:%1/").arg(handler.port()));

    // A page that guesses the port but not the state is answered and dropped.
    EXPECT_EQ(get(redirect(handler.callback(), "forged", "state-0")).status, 200);
    // A wrong state and an empty one both still get 200, yet neither emits callbackReceived or
    // closes the listener, so a page that guesses the port cannot end the wait.
    EXPECT_EQ(get(redirect(handler.callback(), "forged", "")).status, 200);
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(handler.isListening());

    EXPECT_EQ(get(redirect(handler.callback(), "code-1", "state-1")).status, 200);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].value("code").toString(), "code-1");

    // Nobody listens any more: a second redirect, even a matching one, finds no listener.
    test::processEvents();
    // The listener closes on a later event turn, hence processEvents before isListening is
    // checked.
    EXPECT_FALSE(handler.isListening());
    const Answer second = get(redirect(handler.callback(), "code-2", "state-1"));
    // Status 0 together with ConnectionRefusedError shows the port is closed, not that the
    // redirect was answered and dropped.
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.error, QNetworkReply::ConnectionRefusedError);
    EXPECT_EQ(received.size(), 1u);
}

// Google's token endpoint as a test runs it: checks the PKCE verifier against the challenge the
// browser was sent, and answers with tokens or a refusal.
struct FakeGoogle {
    QHttpServer server;
    quint16 port = 0;
    QUrl authorizationUrl;
    std::vector<QUrlQuery> tokenRequests;
    bool refuse = false;

    FakeGoogle()
    {
        // Records every exchange, then accepts only when refuse is off, a verifier is present, the
        // verifier's SHA-256 in unpadded base64url equals the code_challenge of the last
        // authorization URL, and the code is code-1. Anything else gets 400 invalid_grant.
        server.route("/token", [this](const QHttpServerRequest& request) {
            QUrlQuery form(QString::fromUtf8(request.body()));
            tokenRequests.push_back(form);
            const QUrlQuery sent(authorizationUrl);
            const QByteArray verifier = form.queryItemValue("code_verifier").toLatin1();
            const QByteArray challenge = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                             .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
            if (refuse || verifier.isEmpty() || challenge != sent.queryItemValue("code_challenge").toLatin1()
                || form.queryItemValue("code") != "code-1")
                return QHttpServerResponse(QJsonObject{{"error", "invalid_grant"}},
                                           QHttpServerResponder::StatusCode::BadRequest);
            return QHttpServerResponse(QJsonObject{{"access_token", "access-1"},
                                                   {"token_type", "Bearer"},
                                                   {"expires_in", 3599},
                                                   {"id_token", "google-id-token-1"}});
        });
        // Port 0 asks the system for a free port; a failed listen leaves 0, which the first
        // DesktopGoogleSignIn test asserts against.
        port = server.listen(QHostAddress::LocalHost, 0);
    }

    // Points both Google URLs at this server. Only the timeout test shortens the twenty-second
    // default, to 300 ms.
    AccountSettings settings(std::chrono::milliseconds timeout = 20s) const
    {
        AccountSettings s;
        s.googleClientId = "client-1.apps.example";
        s.googleAuthorizationUrl = QString("http://127.0.0.1:%1/auth").arg(port).toStdString();
        s.googleTokenUrl = QString("http://127.0.0.1:%1/token").arg(port).toStdString();
        s.googleSignInTimeout = timeout;
        return s;
    }
};

// The user's browser: goes to Google's page (recorded), then is sent back to the redirect address,
// first by a forged page with another state, then by Google with the right one.
struct ScriptedBrowser {
    explicit ScriptedBrowser(FakeGoogle& g, bool back = true) : google(g), sendsBack(back) {}

    FakeGoogle& google;
    bool sendsBack = true;
    QNetworkAccessManager network;

    bool open(const QUrl& url)
    {
        // The URL is recorded first so FakeGoogle can check the challenge during the exchange and
        // tests can read client_id, state and redirect_uri afterwards.
        google.authorizationUrl = url;
        if (sendsBack) {
            const QUrlQuery query(url);
            const QString back = query.queryItemValue("redirect_uri", QUrl::FullyDecoded);
            const QString state = query.queryItemValue("state", QUrl::FullyDecoded);
            // A zero-delay timer sends the redirects after open returns. The forged one with a
            // different state goes first, so the sign-in must skip it and wait for the right one.
            QTimer::singleShot(0, &network, [this, back, state] {
                network.get(QNetworkRequest(redirect(back, "forged", "not-" + state)));
                network.get(QNetworkRequest(redirect(back, "code-1", state)));
            });
        }
        // Reports success even when sendsBack is false, so the timeout test waits on a redirect
        // that never comes.
        return true;
    }
    DesktopGoogleSignIn::BrowserOpener opener()
    {
        return [this](const QUrl& url) { return open(url); };
    }
};

TEST(DesktopGoogleSignIn, ExchangesTheCodeWithPkceAndGivesGooglesIdToken)
{
    FakeGoogle google;
    ASSERT_NE(google.port, 0);
    ScriptedBrowser browser(google);
    DesktopGoogleSignIn signIn(google.settings(), browser.opener());

    EXPECT_EQ(test::run(signIn.signIn()), "google-id-token-1");

    const QUrlQuery sent(google.authorizationUrl);
    EXPECT_EQ(sent.queryItemValue("client_id"), "client-1.apps.example");
    EXPECT_EQ(sent.queryItemValue("response_type"), "code");
    EXPECT_EQ(sent.queryItemValue("code_challenge_method"), "S256");
    EXPECT_GE(sent.queryItemValue("state").size(), 32);
    EXPECT_TRUE(sent.queryItemValue("redirect_uri", QUrl::FullyDecoded).startsWith("http://127.0.0.1:"));
    ASSERT_EQ(google.tokenRequests.size(), 1u);
    EXPECT_EQ(google.tokenRequests[0].queryItemValue("grant_type"), "authorization_code");

    // The listener is gone once the code came.
    const QString back = sent.queryItemValue("redirect_uri", QUrl::FullyDecoded);
    // A matching redirect sent after completion is refused at the connection, proving the listener
    // was closed.
    EXPECT_EQ(get(redirect(back, "code-1", sent.queryItemValue("state"))).error, QNetworkReply::ConnectionRefusedError);
}

TEST(DesktopGoogleSignIn, EachSignInHasItsOwnStateAndVerifier)
{
    FakeGoogle google;
    ScriptedBrowser browser(google);
    DesktopGoogleSignIn signIn(google.settings(), browser.opener());
    test::run(signIn.signIn());
    const QUrlQuery first(google.authorizationUrl);
    test::run(signIn.signIn());
    const QUrlQuery second(google.authorizationUrl);
    EXPECT_NE(first.queryItemValue("state"), second.queryItemValue("state"));
    // The challenge is the verifier's hash, so different challenges mean different verifiers.
    EXPECT_NE(first.queryItemValue("code_challenge"), second.queryItemValue("code_challenge"));
}

TEST(DesktopGoogleSignIn, NoRedirectWithinTheTimeOutFailsAndClosesTheListener)
{
    FakeGoogle google;
    ScriptedBrowser browser(google, false);
    DesktopGoogleSignIn signIn(google.settings(300ms), browser.opener());

    // No redirect arrives, so the 300 ms timeout throws TimeoutError, and the listener closes
    // without any token request.
    EXPECT_THROW(test::run(signIn.signIn()), TimeoutError);

    const QUrlQuery sent(google.authorizationUrl);
    const QString back = sent.queryItemValue("redirect_uri", QUrl::FullyDecoded);
    EXPECT_EQ(get(redirect(back, "code-1", sent.queryItemValue("state"))).error, QNetworkReply::ConnectionRefusedError);
    EXPECT_TRUE(google.tokenRequests.empty());
}

TEST(DesktopGoogleSignIn, ARefusedCodeExchangeFailsWithoutWaitingForTheTimeOut)
{
    FakeGoogle google;
    google.refuse = true;
    ScriptedBrowser browser(google);
    // Ten minutes of timeout: if the refusal were missed the run would end in TimeoutError, which
    // the catch order tells apart from the expected AppError.
    DesktopGoogleSignIn signIn(google.settings(10min), browser.opener());

    try {
        test::run(signIn.signIn());
        FAIL() << "the sign-in went through";
    } catch (const TimeoutError&) {
        FAIL() << "the refusal was not noticed";
    } catch (const AppError& error) {
        EXPECT_STREQ(error.what(), "Google's token exchange failed with status 400");
    }
}

TEST(DesktopGoogleSignIn, NeedsAClientId)
{
    // Empty settings carry no client id, which makes the sign-in throw StateError.
    DesktopGoogleSignIn signIn(AccountSettings{}, [](const QUrl&) { return true; });
    EXPECT_THROW(test::run(signIn.signIn()), StateError);
}

} // namespace
} // namespace tandrel
