#include "RemoteAppConfigRepository.h"
