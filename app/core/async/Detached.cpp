#include "core/async/Detached.h"

#include <mutex>

namespace tandrel {

namespace {

// Plain globals, never destroyed: the list must still be there when the leak check runs after
// the static destructors.
std::mutex pendingMutex;
detail::PendingDetached* pendingHead = nullptr;
std::size_t pendingCount = 0;

} // namespace

namespace detail {

PendingDetached::PendingDetached()
{
    std::lock_guard lock(pendingMutex);
    next_ = pendingHead;
    if (next_)
        next_->previous_ = this;
    pendingHead = this;
    ++pendingCount;
}

PendingDetached::~PendingDetached()
{
    std::lock_guard lock(pendingMutex);
    if (previous_)
        previous_->next_ = next_;
    else
        pendingHead = next_;
    if (next_)
        next_->previous_ = previous_;
    --pendingCount;
}

} // namespace detail

std::size_t pendingDetachedCount()
{
    std::lock_guard lock(pendingMutex);
    return pendingCount;
}

} // namespace tandrel
