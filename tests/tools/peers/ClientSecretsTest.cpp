// The client secrets the fake backend issues and the realtime peers check: only a secret minted
// under this run's signing key, unchanged and not yet expired, is taken.
#include "peers/ClientSecrets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

using tandrel::peers::ClientSecrets;
using tandrel::peers::ScopedPeerClock;
using namespace std::chrono_literals;

namespace {

using Verdict = ClientSecrets::Verdict;
using std::chrono::system_clock;

// A fixed instant in seconds since the epoch, handed out by every clock below, so that minting 60
// seconds ahead gives an expiry of exactly 1'900'000'060, as checked below.
const system_clock::time_point kNow{std::chrono::seconds(1'900'000'000)};

// The secret with its expiry written as `expiresAt`, the rest as minted.
std::string withExpiry(const std::string& secret, long long expiresAt)
{
    // The expiry is taken to sit between the first and second '_': for "a_100_x" and 160 this
    // returns "a_" + "160" + "_x", which is "a_160_x".
    const auto first = secret.find('_');
    const auto second = secret.find('_', first + 1);
    return secret.substr(0, first + 1) + std::to_string(expiresAt) + secret.substr(second);
}

TEST(ClientSecrets, OnlyAnUnchangedSecretOfThisKeyBeforeItsExpiryIsTaken)
{
    const ClientSecrets secrets("this run's key", [] { return kNow; });
    const auto issued = secrets.mint(60s);
    EXPECT_EQ(issued.expiresAt, 1'900'000'060);
    std::string altered = issued.value;
    // The last character is swapped between '0' and '1', so the copy always differs from the
    // minted secret in its final byte.
    altered.back() = altered.back() == '0' ? '1' : '0';
    struct Case {
        const char* name;
        std::string secret;
        Verdict verdict;
    };
    // Only a secret whose signature checks under this key can be judged expired; every other
    // failure is reported as unknown.
    const std::vector<Case> cases = {
        {"issued", issued.value, Verdict::valid},
        {"issued with a later expiry written in", withExpiry(issued.value, issued.expiresAt + 3600), Verdict::unknown},
        {"expired", secrets.mintExpiringAt(kNow).value, Verdict::expired},
        {"another key's", ClientSecrets("another key", [] { return kNow; }).mint(60s).value, Verdict::unknown},
        {"signature altered", altered, Verdict::unknown},
        {"signature cut", issued.value.substr(0, issued.value.size() - 2), Verdict::unknown},
        {"made up", "ek_fake", Verdict::unknown},
        {"empty", "", Verdict::unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(secrets.check(c.secret), c.verdict) << c.name;
    // Two mints at the same clock reading still yield different secrets.
    EXPECT_NE(secrets.mint(60s).value, issued.value) << "every fetch gets its own secret";
}

TEST(ClientSecrets, ASecretRunsOutAtItsExpiryOnTheClockInUse)
{
    ClientSecrets secrets("this run's key", [] { return kNow; });
    const auto issued = secrets.mint(60s);
    // The boundary: at 59 seconds past minting the secret is valid, and at exactly its expiry it
    // is already expired.
    secrets.setClock([] { return kNow + 59s; });
    EXPECT_EQ(secrets.check(issued.value), Verdict::valid);
    secrets.setClock([] { return kNow + 60s; });
    EXPECT_EQ(secrets.check(issued.value), Verdict::expired);

    // The shared secrets follow a test's clock while it lives, and the system clock after.
    const auto shared = ClientSecrets::shared().mint(60s);
    {
        // While the scope lives, shared() reads this clock; once it ends, the same secret is
        // judged by the system clock again.
        const ScopedPeerClock later([] { return system_clock::now() + 1h; });
        EXPECT_EQ(ClientSecrets::shared().check(shared.value), Verdict::expired);
    }
    EXPECT_EQ(ClientSecrets::shared().check(shared.value), Verdict::valid);
}

TEST(ClientSecrets, OnlyABearerHeaderWithATakenSecretIsAccepted)
{
    const ClientSecrets secrets("this run's key", [] { return kNow; });
    const std::string issued = secrets.mint(60s).value;
    EXPECT_TRUE(secrets.acceptsBearer("Bearer " + issued));
    for (const auto& header : std::vector<std::optional<std::string>>{
             std::nullopt, issued, "Basic " + issued, "bearer" + issued, "Bearer " + issued + " ", "Bearer "})
        EXPECT_FALSE(secrets.acceptsBearer(header)) << header.value_or("(none)");
}

} // namespace
