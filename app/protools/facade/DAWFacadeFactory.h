#pragma once

#include "daw/commands/DAWFacade.h"
#include "core/repositories/DawAppSettingsProvider.h"

#include <memory>

namespace tandrel {

// Makes the application's DAW facade. Pro Tools is the only DAW.
class DAWFacadeFactory {
public:
    static std::shared_ptr<DAWFacade> createFacade(std::shared_ptr<DawAppSettingsProvider> settingsProvider);
};

} // namespace tandrel
