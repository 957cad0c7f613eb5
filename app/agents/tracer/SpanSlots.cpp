/*
 * Keeps the open spans of one kind in start order, plus the last span started, and ends any span
 * it evicts. start ends a span with the same key and, past a nonzero cap, the oldest ones. take
 * and forget remove entries, while find only looks. parentContext reads the newest open entry, or
 * falls back to the last span started.
 */
#include "SpanSlots.h"

#include <algorithm>

namespace tandrel::agents {

namespace {

// Ends a span once and records the reason as an event. A null or already ended span is left alone,
// so a span ended elsewhere is not ended twice.
void endWith(const std::shared_ptr<Span>& span, const char* why)
{
    if (!span || span->hasEnded())
        return;
    span->addEvent(why);
    span->end();
}

} // namespace

void SpanSlots::start(const std::string& key, std::shared_ptr<Span> span)
{
    const auto same = std::find_if(open_.begin(), open_.end(), [&](const Entry& e) { return e.key == key; });
    if (same != open_.end()) {
        endWith(same->span, "superseded");
        open_.erase(same);
    }
    // Ended spans leave the open list when something finishes them; drop any that did by other
    // means before counting against the cap.
    std::erase_if(open_, [](const Entry& e) { return e.span->hasEnded(); });
    // A cap of zero means no limit. With a cap of 2 and two open entries, the oldest is ended and
    // dropped, which leaves room for the new one.
    while (maxOpen_ > 0 && open_.size() >= maxOpen_) {
        endWith(open_.front().span, "abandoned");
        open_.erase(open_.begin());
    }
    latest_ = span;
    open_.push_back(Entry{key, std::move(span)});
}

std::shared_ptr<Span> SpanSlots::take(const std::optional<std::string>& key)
{
    if (key) {
        const auto found = std::find_if(open_.begin(), open_.end(), [&](const Entry& e) { return e.key == *key; });
        if (found == open_.end())
            return nullptr;
        auto span = found->span;
        open_.erase(found);
        return span;
    }
    if (!open_.empty()) {
        auto span = open_.back().span;
        open_.pop_back();
        return span;
    }
    // With nothing open, the last span started is returned even if it has ended. latest_ is kept,
    // so repeated calls return it again.
    return latest_;
}

std::shared_ptr<Span> SpanSlots::find(const std::string& key) const
{
    const auto found = std::find_if(open_.begin(), open_.end(), [&](const Entry& e) { return e.key == key; });
    return found == open_.end() ? nullptr : found->span;
}

void SpanSlots::forget(const std::string& key)
{
    std::erase_if(open_, [&](const Entry& e) { return e.key == key; });
}

std::optional<SpanContext> SpanSlots::parentContext() const
{
    if (!open_.empty())
        return open_.back().span->context();
    if (latest_)
        return latest_->context();
    return std::nullopt;
}

} // namespace tandrel::agents
