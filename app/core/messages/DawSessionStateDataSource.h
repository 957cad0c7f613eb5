#pragma once

#include "core/messages/MessageRepository.h"

#include <memory>

namespace tandrel {

class DAWFacade;

// The agents' full snapshot of the open DAW session, taken anew for every call. A DAW that cannot
// be asked gives the default state, whose empty name uploads send as "none".
class DawSessionStateDataSource : public SessionStateDataSource {
public:
    explicit DawSessionStateDataSource(std::shared_ptr<DAWFacade> facade) : facade_(std::move(facade)) {}

    QCoro::Task<SessionState> getCurrentSessionState() override;

private:
    std::shared_ptr<DAWFacade> facade_;
};

} // namespace tandrel
