/*
 * Keeps one process-wide list of problems, each under a key, and tells listeners the joined line
 * whenever it changes. post and withdraw edit the list under a mutex and, when the line changes,
 * announce queues one call per listener on the event loop carrying the line as it was then. text()
 * reads the same list under the same mutex. listen registers a listener under a fresh id and
 * returns a Subscription that marks it inactive and removes it, so calls already queued for it do
 * nothing.
 */
#include "NoticeLine.h"

#include "core/streams/EventLoop.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tandrel {

namespace {

struct Listener {
    std::function<void(const std::string&)> onChange;
    bool active = true; // read and written on the event loop only
};

struct Notices {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> problems; // key, text; oldest first
    std::map<std::uint64_t, std::shared_ptr<Listener>> listeners;
    std::uint64_t nextListener = 1;
};

Notices& notices()
{
    // Function-local static, so it is built on first use, even from other static initialisers.
    static Notices instance;
    return instance;
}

std::string joined(const std::vector<std::pair<std::string, std::string>>& problems)
{
    std::string line;
    // Keys are dropped and texts are joined with " · ". For example, "A" then "B" gives "A · B",
    // one text gives just that text, and none gives "".
    for (const auto& [key, text] : problems)
        line += (line.empty() ? "" : " · ") + text;
    return line;
}

// Called with the lock held: the listeners hear the line as it is now, later on the loop.
void announce(Notices& n)
{
    // Built once and copied into every posted call, so each listener hears the line as it stood
    // when posted, even if it has changed since.
    const std::string line = joined(n.problems);
    for (const auto& entry : n.listeners)
        // Named, not a structured binding: older compilers (clang before 16) cannot capture those.
        postToEventLoop([listener = entry.second, line] {
            if (listener->active)
                listener->onChange(line);
        });
}

} // namespace

void NoticeLine::post(const std::string& key, const std::string& text)
{
    auto& n = notices();
    std::lock_guard lock(n.mutex);
    for (auto& problem : n.problems) {
        if (problem.first == key) {
            // The same key with the same text leaves text() unchanged, so nobody is told.
            if (problem.second == text)
                return;
            // Replaced in place, so the problem keeps its position in the oldest-first order.
            problem.second = text;
            announce(n);
            return;
        }
    }
    n.problems.emplace_back(key, text);
    announce(n);
}

void NoticeLine::withdraw(const std::string& key)
{
    auto& n = notices();
    std::lock_guard lock(n.mutex);
    const auto before = n.problems.size();
    std::erase_if(n.problems, [&](const auto& problem) { return problem.first == key; });
    // Listeners are told only when at least one entry carried the key.
    if (n.problems.size() != before)
        announce(n);
}

std::string NoticeLine::text()
{
    auto& n = notices();
    std::lock_guard lock(n.mutex);
    return joined(n.problems);
}

Subscription NoticeLine::listen(std::function<void(const std::string&)> onChange)
{
    auto& n = notices();
    auto listener = std::make_shared<Listener>(Listener{std::move(onChange)});
    std::uint64_t id = 0;
    {
        std::lock_guard lock(n.mutex);
        id = n.nextListener++;
        n.listeners.emplace(id, listener);
    }
    // The closure holds the listener object itself, so setting active to false also silences calls
    // already posted with it.
    return Subscription([listener, id] {
        listener->active = false;
        auto& n = notices();
        std::lock_guard lock(n.mutex);
        n.listeners.erase(id);
    });
}

void NoticeLine::reset()
{
    auto& n = notices();
    std::lock_guard lock(n.mutex);
    n.problems.clear();
    // Marked inactive before being dropped, so calls queued earlier stay silent.
    for (auto& [id, listener] : n.listeners)
        listener->active = false;
    n.listeners.clear();
}

} // namespace tandrel
