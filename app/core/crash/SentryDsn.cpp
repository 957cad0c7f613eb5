/*
 * Checks a crash-report DSN with QUrl in strict mode and splits it into a SentryDsn. parse rejects
 * the scheme, host, extra URL parts, key and project id in that order, writing the first failing
 * reason into `problem`. envelopeUrl rebuilds the endpoint from the parts and relies on `path`
 * being empty or ending in "/".
 */
#include "core/crash/SentryDsn.h"

#include <QUrl>

#include <algorithm>
#include <cctype>

namespace tandrel {

namespace {

bool allOf(const std::string& text, int (*test)(int))
{
    // An empty text fails, so an empty key or project id is rejected.
    return !text.empty() && std::all_of(text.begin(), text.end(), [test](char c) {
        return test(static_cast<unsigned char>(c)) != 0;
    });
}

std::optional<SentryDsn> fail(std::string* problem, const char* reason)
{
    if (problem)
        *problem = reason;
    return std::nullopt;
}

} // namespace

std::string SentryDsn::envelopeUrl() const
{
    std::string url = scheme + "://" + host;
    if (port)
        url += ":" + std::to_string(*port);
    return url + "/" + path + "api/" + projectId + "/envelope/";
}

std::optional<SentryDsn> SentryDsn::parse(const std::string& text, std::string* problem)
{
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return fail(problem, "not an address");
    SentryDsn dsn;
    dsn.text = text;
    dsn.scheme = url.scheme().toStdString();
    dsn.host = url.host().toStdString();
    if (dsn.scheme == "http") {
        if (dsn.host != "127.0.0.1")
            return fail(problem, "http is only accepted for 127.0.0.1");
    } else if (dsn.scheme != "https") {
        return fail(problem, "the scheme must be https");
    }
    if (!url.password().isEmpty() || url.hasQuery() || url.hasFragment())
        return fail(problem, "unexpected parts");
    dsn.publicKey = url.userName().toStdString();
    if (!allOf(dsn.publicKey, [](int c) { return std::isalnum(c); }))
        return fail(problem, "the public key is missing");
    // QUrl reports -1 when no port is given, which leaves `port` empty, and envelopeUrl then omits
    // it.
    if (url.port() > 0)
        dsn.port = url.port();

    const std::string path = url.path(QUrl::FullyEncoded).toStdString();
    const auto slash = path.find_last_of('/');
    if (path.empty() || path[0] != '/' || slash == std::string::npos)
        return fail(problem, "the project id is missing");
    dsn.projectId = path.substr(slash + 1);
    // "/7" gives an empty path, and "/a/7" gives "a/". A path ending in "/" leaves the project id
    // empty, which the check below rejects.
    dsn.path = path.substr(1, slash); // without the leading "/", with the trailing one
    if (!allOf(dsn.projectId, [](int c) { return std::isdigit(c); }))
        return fail(problem, "the project id must be a number");
    return dsn;
}

} // namespace tandrel
