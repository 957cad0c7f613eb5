// The application keeps its own command table (it must not link the client library); this keeps
// it in step with the client's.

#include "protools/ptsl/CommandId.h"

#include "ptslc/CommandId.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tandrel::ptsl::CommandId;

TEST(CommandIdAgreementTest, EveryCommandHasTheClientsNumberAndName)
{
    const auto ours = tandrel::enumValues<CommandId>();
    ASSERT_EQ(ours.size(), PTSLC_CPP::kCommandIds.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const auto& theirs = PTSLC_CPP::kCommandIds[i];
        EXPECT_EQ(std::string(tandrel::enumName(ours[i])), std::string(theirs.name));
        EXPECT_EQ(tandrel::ptsl::commandNumber(ours[i]), static_cast<std::int32_t>(theirs.id))
            << theirs.name;
    }
}

} // namespace
