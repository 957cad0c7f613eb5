#include "core/account/KeychainRefreshTokenStore.h"
#include "support/TestSupport.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace tandrel {
namespace {

using namespace std::chrono_literals;

// Whether or not a keyring answers on this machine, the store keeps what it was given and forgets
// it when told (a service name of its own, so a real keyring keeps nothing of the test's).
TEST(KeychainRefreshTokenStore, KeepsAndForgetsTheToken)
{
    KeychainRefreshTokenStore store("tandrel-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(),
                                    "refresh-token", 3s);
    EXPECT_FALSE(test::run(store.read()));
    test::run(store.write("refresh-1"));
    EXPECT_EQ(test::run(store.read()), "refresh-1");
    test::run(store.write("refresh-2"));
    EXPECT_EQ(test::run(store.read()), "refresh-2");
    test::run(store.remove());
    EXPECT_FALSE(test::run(store.read()));
}

} // namespace
} // namespace tandrel
