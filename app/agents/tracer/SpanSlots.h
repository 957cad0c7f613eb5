#pragma once

#include "core/telemetry/Tracer.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tandrel::agents {

// The open spans of one kind (user requests, tool calls, ...), each under a key. The newest is
// "current": it parents the next kind down and is what a call without a key acts on. Spans stay
// referenced after they end, so a late child still finds its parent.
class SpanSlots {
public:
    explicit SpanSlots(std::size_t maxOpen = 32) : maxOpen_(maxOpen) {}

    // An open span under the same key is ended first ("superseded"); past the cap the oldest
    // open span is ended ("abandoned"). Either way no span is left open and unreachable.
    void start(const std::string& key, std::shared_ptr<Span> span);

    // The span a completing call acts on, taken out of the open ones: the one under `key`
    // (none when it is not open), else the newest open one, else the last started.
    std::shared_ptr<Span> take(const std::optional<std::string>& key);
    // The open span under `key`, left in place.
    std::shared_ptr<Span> find(const std::string& key) const;
    // Forgets the key without ending its span.
    void forget(const std::string& key);

    // Where a child of this kind hangs: the newest open span, else the last started.
    std::optional<SpanContext> parentContext() const;
    std::size_t openCount() const { return open_.size(); }

private:
    struct Entry {
        std::string key;
        std::shared_ptr<Span> span;
    };
    std::size_t maxOpen_;
    std::vector<Entry> open_; // oldest first
    std::shared_ptr<Span> latest_;
};

} // namespace tandrel::agents
