#pragma once

#include "core/messages/MessageRepository.h"

#include <memory>

namespace tandrel {

class DAWFacade;

// The open DAW session's name, asked of the facade for every call. A DAW that cannot be asked
// (a failure result or an exception) gives the empty name, which uploads send as "none".
class DawSessionStateDataSource : public SessionStateDataSource {
public:
    explicit DawSessionStateDataSource(std::shared_ptr<DAWFacade> facade) : facade_(std::move(facade)) {}

    QCoro::Task<SessionState> getCurrentSessionState() override;

private:
    std::shared_ptr<DAWFacade> facade_;
};

} // namespace tandrel
