/*
 * Mints and checks the unsigned ID tokens that the backend asks signed-in users for.
 * idTokenProblem checks the Authorization header and then hands the token to tokenProblem.
 * tokenProblem checks, in this order, the JWT shape, the audience, the issuer, the project, the
 * subject and the expiry, and returns the message of the first check that fails. Both minting and
 * checking take the time from the peers' shared clock, so a token minted with a lifetime expires
 * by the same clock that the check reads.
 */
#include "IdTokens.h"

#include "FakeBackend.h"

#include "peers/ClientSecrets.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <string_view>

namespace tandrel::fakebackend {

namespace {

// The expected issuer is this prefix followed by the token's audience.
constexpr std::string_view kIssuerPrefix = "https://securetoken.google.com/";
// The account service's own bound on a user id.
constexpr qsizetype kMaxSubjectLength = 128;

double nowSeconds()
{
    using namespace std::chrono;
    // Whole seconds of the shared clock as a double, because the time claims are read and written
    // as JSON numbers.
    return static_cast<double>(duration_cast<seconds>(peers::ClientSecrets::shared().now().time_since_epoch()).count());
}

QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The JSON object a token segment holds; nothing when it is not base64url of one.
std::optional<QJsonObject> segmentObject(const QByteArray& segment)
{
    // With AbortOnBase64DecodingErrors, decoding fails on a bad character instead of skipping it.
    const auto decoded = QByteArray::fromBase64Encoding(
        segment, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals | QByteArray::AbortOnBase64DecodingErrors);
    // An empty segment decodes without error to empty bytes, so it is refused here before any
    // parsing.
    if (!decoded || segment.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<std::string> tokenProblem(const QByteArray& token, const std::string& project)
{
    // The third part, the signature, is never looked at. A minted token "a.b." splits into three
    // parts with an empty third one, and passes.
    const QList<QByteArray> segments = token.split('.');
    if (segments.size() != 3 || !segmentObject(segments[0]))
        return "the bearer token is not a JWT";
    const auto claims = segmentObject(segments[1]);
    if (!claims)
        return "the bearer token is not a JWT";
    const QJsonValue audience = claims->value(QStringLiteral("aud"));
    if (!audience.isString() || audience.toString().isEmpty())
        return "the ID token names no project";
    // The issuer check comes before the project check. A token of another project whose issuer
    // matches its own audience is therefore reported as being for another project.
    if (claims->value(QStringLiteral("iss")) != QString::fromUtf8(kIssuerPrefix.data(), kIssuerPrefix.size()) + audience.toString())
        return "the ID token is not the account service's";
    if (audience.toString() != QString::fromStdString(project))
        return "the ID token is for another project";
    const QJsonValue subject = claims->value(QStringLiteral("sub"));
    // The length is counted in QString UTF-16 units.
    if (!subject.isString() || subject.toString().isEmpty() || subject.toString().size() > kMaxSubjectLength)
        return "the ID token names no user";
    const QJsonValue expiry = claims->value(QStringLiteral("exp"));
    // An exp sent as a string, or left out, counts as no expiry.
    if (!expiry.isDouble())
        return "the ID token has no expiry";
    // An exp equal to the current second already counts as expired.
    if (expiry.toDouble() <= nowSeconds())
        return "the ID token has expired";
    return std::nullopt;
}

} // namespace

std::string mintIdToken(const IdTokenClaims& claims)
{
    // The time is read once, so iat and auth_time are equal. With now 1000 and lifetime 3600, exp
    // is 4600; a lifetime of -10 gives 990, which is refused as expired.
    const double now = nowSeconds();
    const QString issuer = QString::fromStdString(
        claims.issuer.value_or(std::string(kIssuerPrefix) + claims.audience));
    const QJsonObject payload{{"iss", issuer},
                              {"aud", QString::fromStdString(claims.audience)},
                              {"auth_time", now},
                              {"user_id", QString::fromStdString(claims.subject)},
                              {"sub", QString::fromStdString(claims.subject)},
                              {"iat", now},
                              {"exp", now + static_cast<double>(claims.lifetime.count())}};
    return (base64Url(R"({"alg":"none","typ":"JWT"})") + "." + base64Url(QJsonDocument(payload).toJson(QJsonDocument::Compact))
            + ".")
        .toStdString();
}

std::optional<std::string> idTokenProblem(const RecordedRequest& request, const std::string& project)
{
    // headerCount ignores case, so "authorization" counts here too.
    if (request.headerCount("Authorization") == 0)
        return "Not authenticated";
    // Two Authorization headers are refused even when they carry the same value.
    if (request.headerCount("Authorization") > 1)
        return "more than one Authorization header";
    // At this point the count is exactly one, so header returns a value.
    const QByteArray value = QByteArray::fromStdString(*request.header("Authorization"));
    // The scheme's name is case-insensitive; one space, then the token.
    const qsizetype space = value.indexOf(' ');
    // "Bearer abc" has its space at 6, the scheme "bearer" and the token "abc". "Bearer " with
    // nothing after it is refused here. With a second space, that space becomes part of the token,
    // which then fails the JWT checks.
    if (space < 0 || value.left(space).toLower() != "bearer" || space + 1 >= value.size())
        return "the Authorization header is not a bearer token";
    return tokenProblem(value.mid(space + 1), project);
}

} // namespace tandrel::fakebackend
