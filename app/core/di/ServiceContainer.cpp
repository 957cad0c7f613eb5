/*
 * Holds registrations in a vector in registration order, plus a map from each key to its position
 * in that vector. resolve finds the position and makes the object through produce: every time for
 * factories, and on first use for singletons, which then keep the object. produce marks the entry
 * as being made to catch self-lookups and pushes a list onto the lookup stack, so each object's
 * nested lookups are reported with it to the observer. addAsync awaits an asynchronous producer
 * within a time bound and registers the key only after it succeeds. reset destroys entries newest
 * first, then runs the reset hooks in reverse order.
 */
#include "core/di/ServiceContainer.h"

#include "core/async/Detached.h"
#include "core/async/Wakeup.h"
#include "core/json/RealText.h"

#include <cxxabi.h>

#include <cstdlib>
#include <regex>

namespace tandrel::di {

// Short labels used in container events; a value outside the four cases gives "?".
std::string kindName(RegistrationKind kind)
{
    switch (kind) {
    case RegistrationKind::factory:
        return "factory";
    case RegistrationKind::singleton:
        return "singleton";
    case RegistrationKind::lazySingleton:
        return "lazy";
    case RegistrationKind::awaitedSingleton:
        return "awaited";
    }
    return "?";
}

std::string ServiceKey::text() const
{
    // For example, label Db with instance name main gives Db "main".
    return instanceName.empty() ? label : label + " \"" + instanceName + "\"";
}

std::string readableTypeName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // Falls back to the raw name when demangling fails; freeing a null pointer does nothing.
    std::string name = (status == 0 && demangled != nullptr) ? demangled : type.name();
    std::free(demangled);
    // Namespaces say nothing in messages; allocator arguments neither.
    static const std::regex namespaces(R"((\w+::)+)");
    static const std::regex allocators(R"(, ?allocator<[^<>]*(<[^<>]*>)?[^<>]*>)");
    // The anonymous namespace goes first because its parentheses keep the namespace pattern from
    // matching it. Then std::vector<int, std::allocator<int> > becomes vector<int, allocator<int>
    // >, and finally vector<int >.
    name = std::regex_replace(name, std::regex(R"(\(anonymous namespace\)::)"), "");
    name = std::regex_replace(name, namespaces, "");
    name = std::regex_replace(name, allocators, "");
    return name;
}

ServiceContainer::~ServiceContainer()
{
    // Same order as an explicit reset, so the newest objects go first either way.
    reset();
}

ServiceContainer::Entry& ServiceContainer::add(ServiceKey key, RegistrationKind kind, Erased produce)
{
    if (m_index.count(key) != 0)
        throw AlreadyRegisteredError(key.text() + " is already registered in the service container");
    // The current size is exactly the position the pushed entry will take.
    m_index.emplace(key, m_entries.size());
    m_entries.push_back(Entry{std::move(key), kind, std::move(produce), nullptr, false});
    Entry& entry = m_entries.back();
    report(ContainerEvent{ContainerEvent::Type::registered, kind, entry.key.text(), {}});
    // The reference lasts only until the next push_back, which may move the entries.
    return entry;
}

void ServiceContainer::makeStored(Entry& entry)
{
    const std::size_t position = static_cast<std::size_t>(&entry - m_entries.data());
    try {
        // By position: producers only look up, so the entries do not move meanwhile.
        auto made = produce(entry);
        m_entries[position].object = std::move(made);
    } catch (...) {
        // A failed singleton is not registered: undo this, the newest entry.
        m_index.erase(m_entries[position].key);
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(position));
        throw;
    }
}

std::shared_ptr<void> ServiceContainer::produce(Entry& entry)
{
    // The flag is still set during the entry's own producer, so a producer that needs its own key
    // fails here instead of recursing.
    if (entry.making)
        throw StateError(entry.key.text() + " looks itself up while it is being made");
    const std::size_t position = static_cast<std::size_t>(&entry - m_entries.data());
    entry.making = true;
    m_lookupStack.emplace_back();
    std::shared_ptr<void> made;
    try {
        made = entry.produce(*this);
    } catch (...) {
        m_lookupStack.pop_back();
        m_entries[position].making = false;
        throw;
    }
    // The producer may have added entries and moved the vector, so the entry is fetched again by
    // position.
    Entry& done = m_entries[position];
    done.making = false;
    std::vector<std::string> lookups = std::move(m_lookupStack.back());
    m_lookupStack.pop_back();
    // This check runs after the flag and lookup stack are restored, so the error leaves no
    // half-made state.
    if (made == nullptr)
        throw StateError("The producer of " + done.key.text() + " gave nothing");
    report(ContainerEvent{ContainerEvent::Type::made, done.kind, done.key.text(), std::move(lookups)});
    return made;
}

std::shared_ptr<void> ServiceContainer::resolve(const ServiceKey& key)
{
    const auto found = m_index.find(key);
    if (found == m_index.end())
        throw NotRegisteredError(key.text() + " is not registered in the service container");
    // Only lookups made inside a producer are recorded, and they go to the innermost one.
    if (!m_lookupStack.empty())
        m_lookupStack.back().push_back(key.text());
    Entry& entry = m_entries[found->second];
    if (entry.kind == RegistrationKind::factory)
        return produce(entry);
    // If the producer throws, the entry stays registered with no object, and the next resolve
    // tries again.
    if (entry.object == nullptr) {
        const std::size_t position = found->second;
        auto made = produce(entry);
        m_entries[position].object = std::move(made);
    }
    return m_entries[found->second].object;
}

QCoro::Task<void> ServiceContainer::addAsync(ServiceKey key, AsyncErased produce, std::chrono::milliseconds bound)
{
    // Checked before the producer runs, and again once it is done, since the key may be registered
    // during the wait.
    if (m_index.count(key) != 0)
        throw AlreadyRegisteredError(key.text() + " is already registered in the service container");

    struct Outcome {
        std::shared_ptr<void> made;
        std::exception_ptr error;
        std::vector<std::string> lookups;
    };
    auto outcome = std::make_shared<Outcome>();
    auto wakeup = std::make_shared<Wakeup>();

    // The producer runs on its own so the wait below can give up on it; a late result is dropped.
    // Its synchronous part runs now, inside this frame, so its lookups are counted as its own.
    m_lookupStack.emplace_back();
    auto run = [](AsyncErased producer, ServiceContainer* container, std::shared_ptr<Outcome> into,
                  std::shared_ptr<Wakeup> done) -> QCoro::Task<void> {
        try {
            auto task = producer(*container);
            into->made = co_await std::move(task);
        } catch (...) {
            into->error = std::current_exception();
        }
        done->wake();
    };
    // outcome and wakeup are shared pointers, so a producer that finishes after a timeout still
    // writes to live objects that nobody reads.
    runDetached(run(std::move(produce), this, outcome, wakeup));
    // Only lookups made before the producer first suspends end up in this list.
    outcome->lookups = std::move(m_lookupStack.back());
    m_lookupStack.pop_back();

    auto waiting = wakeup->wait(bound);
    const bool finished = co_await std::move(waiting);
    if (!finished) {
        const auto seconds = std::chrono::duration<double>(bound).count();
        // The fixed-point text is cut to its first five characters.
        throw TimeoutError(key.text() + " was not ready within " + json::fixedRealText(seconds, 6).substr(0, 5) + " s");
    }
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if (outcome->made == nullptr)
        throw StateError("The producer of " + key.text() + " gave nothing");

    // Kept as a lazy singleton that already holds its object.
    if (m_index.count(key) != 0)
        throw AlreadyRegisteredError(key.text() + " is already registered in the service container");
    m_index.emplace(key, m_entries.size());
    std::shared_ptr<void> made = outcome->made;
    // The entry has no producer and already holds its object, so resolve returns it without
    // calling produce.
    m_entries.push_back(Entry{key, RegistrationKind::awaitedSingleton, nullptr, made, false});
    report(ContainerEvent{ContainerEvent::Type::registered, RegistrationKind::awaitedSingleton, key.text(), {}});
    report(ContainerEvent{ContainerEvent::Type::made, RegistrationKind::awaitedSingleton, key.text(), outcome->lookups});
}

void ServiceContainer::reset()
{
    while (!m_entries.empty()) {
        // Take the object out first: its destructor may look at the container.
        std::shared_ptr<void> object = std::move(m_entries.back().object);
        m_index.erase(m_entries.back().key);
        m_entries.pop_back();
        object.reset();
    }
    // Hooks are moved out first, so a hook added while they run is kept for the next reset instead
    // of running now.
    m_namedCreators.clear();
    auto hooks = std::move(m_resetHooks);
    m_resetHooks.clear();
    // Newest hook first, matching the order in which entries are destroyed.
    for (auto hook = hooks.rbegin(); hook != hooks.rend(); ++hook)
        (*hook)();
}

std::vector<ServiceContainer::Registration> ServiceContainer::registrations() const
{
    std::vector<Registration> keys;
    keys.reserve(m_entries.size());
    // In registration order.
    for (const auto& entry : m_entries)
        keys.push_back(Registration{entry.kind, entry.key});
    return keys;
}

void ServiceContainer::report(ContainerEvent event) const
{
    // Without an observer, events are dropped.
    if (m_observer)
        m_observer(event);
}

} // namespace tandrel::di
