/*
 * Turns a kept sign-in into one JSON object text and reads such a text back. The reader treats any
 * text that is not a JSON object as a bare refresh token, and it drops the whole text when a field
 * cannot be read.
 */
#include "KeptSignIn.h"

#include "core/json/Json.h"
#include "core/json/JsonCodec.h"

namespace tandrel {

std::string keptSignInText(const KeptSignIn& kept)
{
    // Only the refresh token is always written; the "user" object appears only when a user is
    // kept.
    Json text = Json::object();
    text["refreshToken"] = kept.refreshToken;
    if (kept.user) {
        Json user = Json::object();
        user["uid"] = kept.user->uid;
        user["email"] = json::write(kept.user->email);
        user["displayName"] = json::write(kept.user->displayName);
        text["user"] = std::move(user);
    }
    return text.dump();
}

std::optional<KeptSignIn> readKeptSignIn(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    // Text that does not parse, such as abc, becomes the token as it stands; a JSON string such as
    // "abc" parses but is not an object, so the whole text, quotes included, becomes the token.
    std::optional<Json> parsed = json::tryParse(text);
    if (!parsed || !parsed->is_object()) {
        // Earlier versions kept the bare token; a token is never a JSON object.
        return KeptSignIn{std::string(text), std::nullopt};
    }
    KeptSignIn kept;
    // Any FormatError from these reads makes the text unusable, so nothing is returned rather than
    // part of a sign-in.
    try {
        kept.refreshToken = json::require<std::string>(*parsed, "refreshToken");
        // A "user" that is absent or not an object is ignored, and the token is still returned.
        if (const Json* user = json::find(*parsed, "user"); user && user->is_object()) {
            AccountUser shown;
            shown.uid = json::require<std::string>(*user, "uid");
            shown.email = json::optional<std::string>(*user, "email");
            shown.displayName = json::optional<std::string>(*user, "displayName");
            // A user with an empty uid is dropped, but the token is kept.
            if (!shown.uid.empty())
                kept.user = std::move(shown);
        }
    } catch (const FormatError&) {
        return std::nullopt;
    }
    // An empty token gives nothing, even when a user was read.
    if (kept.refreshToken.empty())
        return std::nullopt;
    return kept;
}

} // namespace tandrel
