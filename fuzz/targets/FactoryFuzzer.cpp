// Operation maps through the command factory: build only, against a facade that records and
// answers at once. Nothing is executed.

#include "FuzzSupport.h"

#include "daw/commands/Command.h"
#include "daw/fakes/RecordingDAWFacade.h"
#include "daw/integration/CommandFactory.h"
#include "daw/presets/PresetFolders.h"

#include "support/TestSupport.h"

#include <filesystem>

using namespace tandrel;
using fuzz::refusalsAllowed;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startQt();
    // The shipped track presets, so the preset rows find files as they would after installation.
    const auto root = std::filesystem::path(PresetFolders::presetRoot());
    std::filesystem::create_directories(root);
    std::filesystem::copy(TANDREL_SOURCE_DIR "/assets/protools/track_presets/Tandrel", root,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Json operation;
    if (!fuzz::parseJson(fuzz::textOf(data, size), operation))
        return 0;

    refusalsAllowed([&] { (void)CommandFactory::_getTrackNames(operation); });

    auto facade = std::make_shared<test::RecordingDAWFacade>();
    std::unique_ptr<CommandBase> command;
    refusalsAllowed([&] { command = test::run(CommandFactory::createCommand(operation, facade)); });
    if (command) {
        (void)command->className();
        (void)enumName(command->commandType());
        (void)json::dumpSafe(command->arguments());
    }
    return 0;
}
