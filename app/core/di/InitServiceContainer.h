#pragma once

#include "core/di/ContainerSettings.h"
#include "core/di/ServiceContainer.h"

#include <QCoro/QCoroTask>

namespace tandrel::di {

// Fills the empty container in the application's fixed order; raises at the first registration
// that fails, leaving the ones before it in place.
QCoro::Task<void> initServiceContainer(ServiceContainer& container, ContainerSettings settings = {});

} // namespace tandrel::di
