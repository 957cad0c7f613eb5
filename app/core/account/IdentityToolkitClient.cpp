/*
 * Talks to the account service's REST endpoints. Each call builds a JSON body and posts it through
 * one of two HTTP clients, Identity Toolkit or Secure Token, with the API key in the query. A 4xx
 * refusal becomes an AuthServiceError carrying a normalized code, and a good reply is read into
 * tokens or a profile. Lifetimes are range-checked, and empty display names become absent.
 */
#include "IdentityToolkitClient.h"

#include "api/http/HttpError.h"
#include "core/account/AuthServiceError.h"
#include "core/json/JsonCodec.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace tandrel {

AccountSettings AccountSettings::emulator(const std::string& hostAndPort, std::string apiKey)
{
    AccountSettings settings;
    settings.identityToolkitUrl = "http://" + hostAndPort + "/identitytoolkit.googleapis.com";
    settings.secureTokenUrl = "http://" + hostAndPort + "/securetoken.googleapis.com";
    settings.apiKey = std::move(apiKey);
    return settings;
}

namespace {

HttpClientOptions optionsFor(std::string baseUrl, std::chrono::milliseconds timeout)
{
    HttpClientOptions options;
    options.baseUrl = std::move(baseUrl);
    options.connectTimeout = timeout;
    options.receiveTimeout = timeout;
    // The whole exchange may take twice the per-phase timeout: 10 s connect and receive limits
    // give a 20 s deadline.
    options.deadline = 2 * timeout;
    options.defaultHeaders = {{"Content-Type", "application/json"}};
    // Replies are capped at 1 MiB.
    options.maxReplyBytes = 1024 * 1024;
    return options;
}

// The sign-in adds the lifetime to the system clock's reading, which only reaches the year 2262: a
// century, far beyond any token's life, keeps that sum in range.
constexpr std::chrono::seconds maxLifetime = std::chrono::years(100);

// The service writes lifetimes as decimal text ("3600"); a number is taken as well.
std::chrono::seconds readLifetime(const Json& reply, std::string_view key)
{
    const Json* value = json::find(reply, key);
    std::optional<std::int64_t> seconds;
    // Unsigned values are bounded before the signed read, so one above the int64 range is never
    // converted.
    if (value && value->is_number_unsigned()) {
        if (value->get<std::uint64_t>() <= static_cast<std::uint64_t>(maxLifetime.count()))
            seconds = value->get<std::int64_t>();
    } else if (value && value->is_number_integer()) {
        // Negative values pass here and then fail the range check below.
        seconds = value->get<std::int64_t>();
    } else if (value && value->is_string()) {
        const auto& text = value->get_ref<const std::string&>();
        std::int64_t read = 0;
        // The whole text must be one number: "3600" passes, but "3600s" or " 3600" do not, and
        // out-of-range text fails from_chars. "-5" parses here and fails the range check below.
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
        if (error == std::errc() && end == text.data() + text.size())
            seconds = read;
    }
    // A float, a missing key or any rejected value ends in a FormatError naming the key.
    if (seconds && *seconds >= 0 && *seconds <= maxLifetime.count())
        return std::chrono::seconds(*seconds);
    throw FormatError("the account service's reply has no usable \"" + std::string(key) + "\"");
}

Json passwordBody(const std::string& email, const std::string& password)
{
    Json body = Json::object();
    body["email"] = email;
    body["password"] = password;
    body["returnSecureToken"] = true;
    return body;
}

// Bodies are built outside the coroutines and passed as named values: g++ 12 cannot take braced
// lists of string literals inside one, and mishandles temporaries inside co_await.
Json idpBody(const std::string& postBody)
{
    Json body = Json::object();
    body["postBody"] = postBody;
    body["requestUri"] = "http://localhost";
    body["returnSecureToken"] = true;
    body["returnIdpCredential"] = true;
    return body;
}

Json idTokenBody(const std::string& idToken)
{
    Json body = Json::object();
    body["idToken"] = idToken;
    return body;
}

Json displayNameBody(const std::string& idToken, const std::string& displayName)
{
    Json body = Json::object();
    body["idToken"] = idToken;
    body["displayName"] = displayName;
    body["returnSecureToken"] = true;
    return body;
}

Json refreshBody(const std::string& refreshToken)
{
    Json body = Json::object();
    // Field names are in snake_case here, as are the keys readRefreshReply reads.
    body["grant_type"] = "refresh_token";
    body["refresh_token"] = refreshToken;
    return body;
}

} // namespace

AccountTokens readSignInReply(const Json& reply)
{
    AccountTokens tokens;
    tokens.uid = json::require<std::string>(reply, "localId");
    tokens.idToken = json::require<std::string>(reply, "idToken");
    tokens.refreshToken = json::require<std::string>(reply, "refreshToken");
    tokens.expiresIn = readLifetime(reply, "expiresIn");
    tokens.email = json::optional<std::string>(reply, "email");
    tokens.displayName = json::optional<std::string>(reply, "displayName");
    // An empty name is treated as none, so callers see a single form of a missing name.
    if (tokens.displayName && tokens.displayName->empty())
        tokens.displayName.reset();
    return tokens;
}

AccountTokens readRefreshReply(const Json& reply)
{
    AccountTokens tokens;
    // The Secure Token reply uses snake_case keys and carries no e-mail or name.
    tokens.uid = json::require<std::string>(reply, "user_id");
    tokens.idToken = json::require<std::string>(reply, "id_token");
    tokens.refreshToken = json::require<std::string>(reply, "refresh_token");
    tokens.expiresIn = readLifetime(reply, "expires_in");
    return tokens;
}

AccountProfile readLookupReply(const Json& reply)
{
    const Json* users = json::find(reply, "users");
    // No user in the lookup means the token's user is gone; "user-token-expired" is one of the
    // codes refusesTheSignIn treats as a definite refusal.
    if (!users || !users->is_array() || users->empty() || !(*users)[0].is_object())
        throw AuthServiceError("user-token-expired");
    const Json& user = (*users)[0];
    AccountProfile profile;
    profile.uid = json::require<std::string>(user, "localId");
    profile.email = json::optional<std::string>(user, "email");
    profile.displayName = json::optional<std::string>(user, "displayName");
    if (profile.displayName && profile.displayName->empty())
        profile.displayName.reset();
    return profile;
}

std::optional<AccountTokens> readUpdateReply(const Json& reply)
{
    // Without both new tokens there is nothing to replace, and the caller gets nullopt.
    if (!json::find(reply, "idToken") || !json::find(reply, "refreshToken"))
        return std::nullopt;
    return readSignInReply(reply);
}

std::optional<std::string> refusalCodeIfRefusal(std::string_view body)
{
    std::optional<Json> reply = json::tryParse(body);
    // A body that is not JSON, is not an object or has no "error" object is not a refusal and
    // gives nullopt.
    const Json* inner = reply && reply->is_object() ? json::find(*reply, "error") : nullptr;
    if (!inner || !inner->is_object())
        return std::nullopt;
    const Json* message = json::find(*inner, "message");
    // {"error":{"message":"EMAIL_EXISTS"}} gives "email-already-in-use"; an error object without a
    // string message gives "internal-error".
    return message && message->is_string() ? authErrorCodeOfServerMessage(message->get<std::string>())
                                           : "internal-error";
}

std::string refusalCodeOfReplyBody(std::string_view body)
{
    // Always yields a code, using "internal-error" when the body is not a refusal.
    return refusalCodeIfRefusal(body).value_or("internal-error");
}

// Both clients share the request timeout but have their own base URLs.
IdentityToolkitClient::IdentityToolkitClient(const AccountSettings& settings)
    : apiKey_(settings.apiKey),
      identity_(optionsFor(settings.identityToolkitUrl, settings.requestTimeout), {}),
      secureToken_(optionsFor(settings.secureTokenUrl, settings.requestTimeout), {})
{
}

QCoro::Task<Json> IdentityToolkitClient::post(HttpClient& client, const char* path, Json body)
{
    HttpRequest request;
    request.method = "POST";
    request.path = path;
    // The key rides in the query, which error texts never show.
    request.query = {{"key", apiKey_}};
    request.body = std::move(body);
    std::optional<std::string> refusal;
    try {
        HttpResponse response = co_await client.send(std::move(request));
        // A 2xx reply that is not an object is a FormatError, not a refusal.
        if (!response.body.is_object())
            throw FormatError("the account service's reply is not a JSON object");
        co_return std::move(response.body);
    } catch (const HttpError& error) {
        // A refusal comes as a 4xx reply with {"error": {"message": "CODE : detail"}}.
        // Anything else (a proxy's page, an empty 4xx) is not the service's answer and stays a
        // failed exchange.
        if (!error.status() || *error.status() < 400 || *error.status() > 499)
            throw;
        refusal = refusalCodeIfRefusal(error.replyBody());
        if (!refusal)
            throw;
    }
    // Raised after the catch block, so only a 4xx body that parsed as a refusal reaches here.
    throw AuthServiceError(*refusal);
}

QCoro::Task<AccountTokens> IdentityToolkitClient::signUp(std::string email, std::string password)
{
    Json body = passwordBody(email, password);
    Json reply = co_await post(identity_, "/v1/accounts:signUp", std::move(body));
    co_return readSignInReply(reply);
}

QCoro::Task<AccountTokens> IdentityToolkitClient::signInWithPassword(std::string email, std::string password)
{
    Json body = passwordBody(email, password);
    Json reply = co_await post(identity_, "/v1/accounts:signInWithPassword", std::move(body));
    co_return readSignInReply(reply);
}

QCoro::Task<AccountTokens> IdentityToolkitClient::signInWithGoogleIdToken(std::string googleIdToken)
{
    // The credential travels form-encoded inside the JSON body, as the service wants it.
    const std::string postBody = "id_token=" + percentEncode(googleIdToken) + "&providerId=google.com";
    Json body = idpBody(postBody);
    Json reply = co_await post(identity_, "/v1/accounts:signInWithIdp", std::move(body));
    co_return readSignInReply(reply);
}

QCoro::Task<AccountProfile> IdentityToolkitClient::lookup(std::string idToken)
{
    Json body = idTokenBody(idToken);
    Json reply = co_await post(identity_, "/v1/accounts:lookup", std::move(body));
    // May raise AuthServiceError("user-token-expired") when the service returns no user for the
    // token.
    co_return readLookupReply(reply);
}

QCoro::Task<std::optional<AccountTokens>> IdentityToolkitClient::updateDisplayName(std::string idToken,
                                                                                   std::string displayName)
{
    Json body = displayNameBody(idToken, displayName);
    Json reply = co_await post(identity_, "/v1/accounts:update", std::move(body));
    co_return readUpdateReply(reply);
}

QCoro::Task<AccountTokens> IdentityToolkitClient::refresh(std::string refreshToken)
{
    Json body = refreshBody(refreshToken);
    // Refresh goes to the Secure Token service, not the Identity Toolkit.
    Json reply = co_await post(secureToken_, "/v1/token", std::move(body));
    co_return readRefreshReply(reply);
}

} // namespace tandrel
