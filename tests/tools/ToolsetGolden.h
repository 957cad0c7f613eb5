#pragma once

// A domain agent's configuration as the realtime model is shown it, against its golden file.
// Compared as text so the order of every key counts. With TANDREL_WRITE_GOLDEN set the file is
// written instead (review the difference before committing it).

#include "ConfigTestSupport.h"

#include "agents/records/AgentRecords.h"
#include "daw/fakes/RecordingDAWFacade.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace tandrel::test {

inline void expectConfigMatchesGolden(
    const std::function<agents::YoxAgentConfig(std::shared_ptr<DAWFacade>)>& make, const std::string& goldenPath)
{
    ScopedHome home; // no instruction files: the built-in texts
    const auto config = make(std::make_shared<RecordingDAWFacade>());
    const auto shown = agents::AgentConfigMapper::convertAgentToWebRTCFormat(config).dump(2) + "\n";
    const auto path = sourceDir() + "/" + goldenPath;
    if (std::getenv("TANDREL_WRITE_GOLDEN")) {
        // Writing is not a comparison: the case shows as skipped, never as passed.
        std::ofstream out(path, std::ios::binary);
        ASSERT_TRUE(out << shown) << "could not write " << path;
        GTEST_SKIP() << "wrote " << path << "; review the difference and run again without TANDREL_WRITE_GOLDEN";
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no golden file " << path;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(shown, golden.str());
}

} // namespace tandrel::test
