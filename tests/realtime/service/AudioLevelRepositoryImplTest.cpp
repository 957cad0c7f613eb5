/*
 * Checks that AudioLevelRepositoryImpl maps the shared data source crosswise: sender listeners get
 * output levels and receiver listeners get input levels, each distinct update in order.
 */
#include "realtime/AudioLevelRepositoryImpl.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace tandrel::realtime {
namespace {

// The connection's output is the microphone (what we send); its input is the model's voice.
TEST(AudioLevelRepository, SenderIsTheOutputLevelAndReceiverTheInputLevel)
{
    auto source = std::make_shared<AudioLevelDataSource>();
    AudioLevelRepositoryImpl repository(source);
    std::vector<double> sender;
    std::vector<double> receiver;
    auto a = repository.getSenderAudioLevelStream().listen([&](const double& v) { sender.push_back(v); });
    auto b = repository.getReceiverAudioLevelStream().listen([&](const double& v) { receiver.push_back(v); });

    source->updateOutputLevel(0.75);
    source->updateInputLevel(0.25);
    // 0.5 differs from 0.25, so both input levels reach the receiver.
    source->updateInputLevel(0.5);
    ASSERT_TRUE(test::waitUntil([&] { return sender.size() == 1 && receiver.size() == 2; }));
    test::processEvents();
    EXPECT_EQ(sender, (std::vector<double>{0.75}));
    EXPECT_EQ(receiver, (std::vector<double>{0.25, 0.5}));
}

} // namespace
} // namespace tandrel::realtime
