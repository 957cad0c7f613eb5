#pragma once

// The DAW simulator with the PTSL bridge started over it and a Pro Tools facade, for the
// benchmarks that time real calls; made once per benchmark program and never torn down.

#include "protools/facade/ProToolsFacade.h"
#include "protools/ptsl/PTSL.h"
#include "protools/ptsl/PtslMessages.h"

#include "dawsim/DawSimProcess.h"

#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace tandrel::bench {

struct SimulatedProTools {
    std::unique_ptr<QTemporaryDir> files;
    std::unique_ptr<dawsim::DawSimProcess> sim;
    std::shared_ptr<ProToolsFacade> facade;

    // A new empty session "Bench Song" in the simulator's folder.
    void createSession() const
    {
        auto body = ptsl::CreateSessionRequestBody::create("Bench Song", ptsl::FileType::FT_WAVE,
                                                           ptsl::SampleRate::SR_48000,
                                                           files->path().toStdString() + "/Sessions",
                                                           ptsl::BitDepth::Bit24);
        const auto created = ptsl::PTSL::instance().sendRequest(0, ptsl::toIndentedJson(body));
        if (created.status != ptsl::CommandStatusType::Completed)
            throw std::runtime_error("the simulator did not create the session: " + created.responseErrorJson);
    }

    // Runs one of the simulator's scripts ("dawsim.load", "dawsim.generate").
    void runScript(const std::string& script, const std::vector<std::string>& arguments) const
    {
        const auto ran = sim->runScript(script, arguments);
        if (ran.exitCode != 0)
            throw std::runtime_error("the simulator did not run " + script + ": " + ran.stderrText);
    }
};

// ptslLibraryFile: the bridge library the benchmark was built with, unless TANDREL_PTSL_LIBRARY
// names another.
inline std::unique_ptr<SimulatedProTools> startSimulatedProTools(const char* ptslLibraryFile)
{
    auto made = std::make_unique<SimulatedProTools>();
    made->files = std::make_unique<QTemporaryDir>();
    ::setenv("TANDREL_DAWSIM_FILES_ROOT", made->files->path().toStdString().c_str(), 1);
    const char* overridePath = std::getenv("TANDREL_PTSL_LIBRARY");
    if (!overridePath || !*overridePath)
        ::setenv("TANDREL_PTSL_LIBRARY", ptslLibraryFile, 1);
    made->sim = std::make_unique<dawsim::DawSimProcess>();
    made->sim->exportAddress();
    if (!ptsl::PTSL::instance().init())
        throw std::runtime_error("the ptsl library did not initialise");
    made->facade = std::make_shared<ProToolsFacade>(nullptr);
    return made;
}

} // namespace tandrel::bench
