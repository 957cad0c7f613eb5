#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tandrel::peers {

// The realtime client secrets of the loopback peers, kept as the service keeps its ephemeral
// keys: the fake backend mints a new one for every session fetch, with an expiry, and the
// realtime peers take only a secret minted under the same signing key that has not expired. A
// secret is "ek_", its expiry in seconds since 1970, a random part and an HMAC-SHA256 of those
// under the signing key, so peers in other processes check it with nothing shared but the key.
class ClientSecrets {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    enum class Verdict { valid, unknown, expired };

    struct Issued {
        std::string value;
        std::int64_t expiresAt = 0; // seconds since 1970, as the session reply carries it
    };

    // The service's ephemeral keys live one minute.
    static constexpr std::chrono::seconds defaultLifetime{60};
    // Gives the peers of one run, in separate processes, the same signing key.
    static constexpr const char* signingKeyVariable = "TANDREL_PEER_SIGNING_KEY";

    // No clock: the system clock.
    explicit ClientSecrets(std::string signingKey, Clock clock = {});

    // The one every peer of this process uses: the signing key from the environment, else a
    // random one made for this run.
    static ClientSecrets& shared();

    Issued mint(std::chrono::seconds lifetime = defaultLifetime) const;
    Issued mintExpiringAt(std::chrono::system_clock::time_point expiresAt) const;

    Verdict check(std::string_view secret) const;
    // An Authorization header carrying "Bearer " and a valid secret.
    bool acceptsBearer(const std::optional<std::string>& authorization) const;

    std::chrono::system_clock::time_point now() const;
    // Gives the clock in use back, so a test can put it back.
    Clock setClock(Clock clock);

private:
    std::string signature(std::string_view payload) const;

    std::string m_signingKey;
    Clock m_clock;
};

// A test's own time for the shared secrets (what is minted and what is checked), for as long as
// it lives.
class ScopedPeerClock {
public:
    explicit ScopedPeerClock(ClientSecrets::Clock clock) : m_previous(ClientSecrets::shared().setClock(std::move(clock))) {}
    ~ScopedPeerClock() { ClientSecrets::shared().setClock(std::move(m_previous)); }

    ScopedPeerClock(const ScopedPeerClock&) = delete;
    ScopedPeerClock& operator=(const ScopedPeerClock&) = delete;

private:
    ClientSecrets::Clock m_previous;
};

// A secret the fake backend could have issued, for tests that talk to a peer without a backend.
inline std::string mintClientSecret(std::chrono::seconds lifetime = ClientSecrets::defaultLifetime)
{
    return ClientSecrets::shared().mint(lifetime).value;
}

} // namespace tandrel::peers
