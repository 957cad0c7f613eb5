/*
 * Creates a ProToolsFacade, moving the settings provider into it, and hands it out as a shared
 * DAWFacade.
 */
#include "DAWFacadeFactory.h"

#include "ProToolsFacade.h"

namespace tandrel {

std::shared_ptr<DAWFacade> DAWFacadeFactory::createFacade(std::shared_ptr<DawAppSettingsProvider> settingsProvider)
{
    return std::make_shared<ProToolsFacade>(std::move(settingsProvider));
}

} // namespace tandrel
