/*
 * Mints and checks signed, expiring client secrets. mint adds a lifetime to now(), and
 * mintExpiringAt builds the payload and appends its signature. check undoes that step by step: it
 * tests the prefix, splits the secret into four parts, signs everything before the last underscore
 * again and compares, and only then parses the expiry and compares it with now(). The signing key
 * and the clock are the only state. shared() builds one instance, once, from the environment.
 */
#include "peers/ClientSecrets.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <charconv>
#include <cstdlib>
#include <utility>
#include <vector>

namespace tandrel::peers {

namespace {

using std::chrono::system_clock;

constexpr std::string_view kPrefix = "ek_";
constexpr std::string_view kBearer = "Bearer ";

// Gives 2 * bytes hex characters, filled as bytes / 4 random 32-bit words: randomHex(8) is 16
// characters and randomHex(32) is 64.
std::string randomHex(int bytes)
{
    QByteArray random(bytes, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()), bytes / 4);
    return random.toHex().toStdString();
}

// Keeps empty parts and always gives at least one: "a__b" gives "a", "", "b", and a text with no
// separator gives itself alone.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// ORs every byte's XOR together instead of stopping at the first difference, so only a length
// mismatch returns early.
bool sameBytes(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

ClientSecrets::ClientSecrets(std::string signingKey, Clock clock)
    : m_signingKey(std::move(signingKey)), m_clock(std::move(clock))
{
}

ClientSecrets& ClientSecrets::shared()
{
    // A function-local static, built once on the first call. An empty variable counts as unset, so
    // it gets a random key too.
    static ClientSecrets secrets([] {
        const char* given = std::getenv(signingKeyVariable);
        return given && *given ? std::string(given) : randomHex(32);
    }());
    return secrets;
}

system_clock::time_point ClientSecrets::now() const
{
    // An empty std::function means no clock was given.
    return m_clock ? m_clock() : system_clock::now();
}

ClientSecrets::Clock ClientSecrets::setClock(Clock clock)
{
    // Hands the previous clock back, which ScopedPeerClock stores and restores on destruction.
    std::swap(m_clock, clock);
    return clock;
}

ClientSecrets::Issued ClientSecrets::mint(std::chrono::seconds lifetime) const
{
    return mintExpiringAt(now() + lifetime);
}

ClientSecrets::Issued ClientSecrets::mintExpiringAt(system_clock::time_point expiresAt) const
{
    Issued issued;
    // Truncates to whole seconds, so an expiry 100.9 s after 1970 is stored as 100.
    issued.expiresAt = std::chrono::duration_cast<std::chrono::seconds>(expiresAt.time_since_epoch()).count();
    const std::string payload = std::string(kPrefix) + std::to_string(issued.expiresAt) + "_" + randomHex(8);
    issued.value = payload + "_" + signature(payload);
    return issued;
}

ClientSecrets::Verdict ClientSecrets::check(std::string_view secret) const
{
    // Cheap rejection before splitting.
    if (secret.substr(0, kPrefix.size()) != kPrefix)
        return Verdict::unknown;
    const auto parts = split(secret, '_');
    if (parts.size() != 4)
        return Verdict::unknown;
    // Everything before the last underscore: for "ek_120_00ff_<sig>" the payload is "ek_120_00ff".
    const std::string_view payload = secret.substr(0, secret.size() - parts[3].size() - 1);
    // The signature is checked before the expiry is parsed, so the text of an unsigned secret is
    // never parsed as a number.
    if (!sameBytes(signature(payload), parts[3]))
        return Verdict::unknown;
    std::int64_t expiresAt = 0;
    const auto [end, error] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), expiresAt);
    // Rejects overflow and trailing characters: "12x" or a number past int64 gives unknown, not
    // expired.
    if (error != std::errc() || end != parts[1].data() + parts[1].size())
        return Verdict::unknown;
    const auto nowSeconds = std::chrono::duration_cast<std::chrono::seconds>(now().time_since_epoch()).count();
    // Strictly less, so with expiresAt 120 the secret is valid at 119 and expired at 120.
    return nowSeconds < expiresAt ? Verdict::valid : Verdict::expired;
}

bool ClientSecrets::acceptsBearer(const std::optional<std::string>& authorization) const
{
    // rfind with position 0 is a prefix test, and a case-sensitive one.
    if (!authorization || authorization->rfind(kBearer, 0) != 0)
        return false;
    return check(std::string_view(*authorization).substr(kBearer.size())) == Verdict::valid;
}

std::string ClientSecrets::signature(std::string_view payload) const
{
    // Lowercase hex, 64 characters, so a signature sent in uppercase hex fails the byte comparison
    // in check.
    return QMessageAuthenticationCode::hash(QByteArray(payload.data(), static_cast<qsizetype>(payload.size())),
                                            QByteArray::fromStdString(m_signingKey), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

} // namespace tandrel::peers
