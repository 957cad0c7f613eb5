/*
 * Keeps the store's one token in a function-local static optional; current copies it out, while
 * replace and clear overwrite it.
 */
#include "realtime/service/AuthToken.h"

namespace tandrel::realtime {

namespace {
std::optional<AuthToken>& slot()
{
    // Starts empty and is built on first use.
    static std::optional<AuthToken> token;
    return token;
}
} // namespace

std::optional<AuthToken> AuthTokenStore::current() { return slot(); }
void AuthTokenStore::replace(AuthToken token) { slot() = std::move(token); }
void AuthTokenStore::clear() { slot().reset(); }

} // namespace tandrel::realtime
