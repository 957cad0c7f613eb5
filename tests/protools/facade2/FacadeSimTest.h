#pragma once

#include "protools/facade/ProToolsFacade.h"

#include "core/json/Json.h"
#include "dawsim/DawSimProcess.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace tandrel::test {

// A facade over the real bridge library and one DAW simulator per test program, started once and
// kept until the program ends; the simulator is reset before every test. Files the simulator
// renders land in filesRoot().
class FacadeSimTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;

    static dawsim::DawSimProcess& sim() { return *s_sim; }
    // The one folder the simulator may write into.
    static std::string filesRoot();

    // The simulator's track model as JSON ("tracks", "clips", "edit_mode", ...).
    Json model();
    // One track of the model by name; fails the test when there is none.
    Json modelTrack(const std::string& name);
    // Adds tracks and clips to the simulator (see TrackScripts.h, "dawsim.load").
    void load(const Json& content);
    // Opens a new session whose folder lies inside filesRoot().
    void createSession(const std::string& name = "Song");
    // The bodies the simulator received for a command, in order.
    std::vector<std::string> bodiesOf(int commandId);
    std::vector<std::vector<std::string>> argumentsOf(const std::string& script);

    ProgressCallback recordProgress()
    {
        return [this](double p) { progress.push_back(p); };
    }

    ProToolsFacade facade{nullptr};
    std::vector<double> progress;

private:
    static inline std::unique_ptr<dawsim::DawSimProcess> s_sim;
    static inline std::unique_ptr<QTemporaryDir> s_files;
    static inline std::string s_oldPath;
};

} // namespace tandrel::test
