#pragma once

#include "core/streams/Subscription.h"

#include <functional>
#include <string>

namespace tandrel {

// The one line the window shows about a problem the user should know of but that stops nothing:
// part of the configuration was unreadable, the chat store cannot be written. Each problem has a
// key of its own; it is withdrawn once mended. The log holds the details and how to fix them.
class NoticeLine {
public:
    // Safe from any thread. Posting a key again replaces its text.
    static void post(const std::string& key, const std::string& text);
    static void withdraw(const std::string& key);
    // The texts of the current problems, oldest first, joined into one line; empty when none.
    static std::string text();
    // `onChange` hears every change of text(), on the event loop.
    static Subscription listen(std::function<void(const std::string&)> onChange);
    // No problems, no listeners. For tests.
    static void reset();
};

} // namespace tandrel
