#pragma once

#include "core/errors/AppError.h"

#include <QCoro/QCoroTask>

#include <any>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace tandrel::di {

enum class RegistrationKind { factory, singleton, lazySingleton, awaitedSingleton };

std::string kindName(RegistrationKind kind);

// A type and an optional instance name; the label is the type's readable name.
struct ServiceKey {
    std::type_index type;
    std::string instanceName;
    std::string label;

    bool operator<(const ServiceKey& other) const
    {
        return type != other.type ? type < other.type : instanceName < other.instanceName;
    }
    // "YoxAgentConfig \"track_agent\"" or just "AppConfig".
    std::string text() const;
};

// The readable name of a type: demangled, namespaces dropped.
std::string readableTypeName(const std::type_info& type);

// What the container reports while it works, in order: each registration as it is made, and
// each object as its producer returns, with the keys that producer looked up itself.
struct ContainerEvent {
    enum class Type { registered, made };
    Type type;
    RegistrationKind kind;
    std::string key;
    std::vector<std::string> lookups;
};

// Looked up a key nobody registered.
class NotRegisteredError : public StateError {
public:
    using StateError::StateError;
};

// Registered a key twice.
class AlreadyRegisteredError : public StateError {
public:
    using StateError::StateError;
};

// Ownership for objects the container hands out as shared_ptr. `owned` keeps `keep` alive for as
// long as the object (it holds references to them); `release` turns a factory's fresh object into
// sole ownership for callers that need a unique_ptr or a raw QObject.
template <class T>
struct OwningDeleter {
    std::vector<std::shared_ptr<void>> keep;
    std::shared_ptr<bool> released = std::make_shared<bool>(false);
    void operator()(T* object) const
    {
        if (!*released)
            delete object;
    }
};

template <class T>
std::shared_ptr<T> owned(std::unique_ptr<T> object, std::vector<std::shared_ptr<void>> keep = {})
{
    T* raw = object.release();
    return std::shared_ptr<T>(raw, OwningDeleter<T>{std::move(keep)});
}

// The caller becomes the only owner; a StateError when others still share the object or it was
// not made with `owned`.
template <class T, class Made = T>
std::unique_ptr<T> release(std::shared_ptr<T> object)
{
    auto* deleter = std::get_deleter<OwningDeleter<Made>>(object);
    if (deleter == nullptr || object.use_count() != 1)
        throw StateError("Only a fresh object of a factory can be taken over");
    *deleter->released = true;
    return std::unique_ptr<T>(object.get());
}

// A type-keyed service locator. Producers look their collaborators up in the same container at
// the moment they run. Everything is held as shared_ptr; factory objects belong to the caller.
// Single-threaded: it lives on the event loop.
class ServiceContainer {
public:
    template <class T>
    using Producer = std::function<std::shared_ptr<T>(ServiceContainer&)>;
    template <class T>
    using AsyncProducer = std::function<QCoro::Task<std::shared_ptr<T>>(ServiceContainer&)>;

    ServiceContainer() = default;
    ~ServiceContainer();
    ServiceContainer(const ServiceContainer&) = delete;
    ServiceContainer& operator=(const ServiceContainer&) = delete;

    // A new object at every lookup.
    template <class T>
    void registerFactory(Producer<T> producer, std::string instanceName = {})
    {
        add(keyOf<T>(std::move(instanceName)), RegistrationKind::factory, erase(std::move(producer)));
    }

    // Made now; a throwing producer leaves the key unregistered and the error goes to the caller.
    template <class T>
    void registerSingleton(Producer<T> producer, std::string instanceName = {})
    {
        auto& entry = add(keyOf<T>(std::move(instanceName)), RegistrationKind::singleton, erase(std::move(producer)));
        makeStored(entry);
    }

    template <class T>
    void registerLazySingleton(Producer<T> producer, std::string instanceName = {})
    {
        add(keyOf<T>(std::move(instanceName)), RegistrationKind::lazySingleton, erase(std::move(producer)));
    }

    // Runs the producer now and waits for it, at most `bound`; past it a TimeoutError naming the
    // key. Nothing else registers meanwhile (the caller awaits this).
    template <class T>
    QCoro::Task<void> registerSingletonAsync(AsyncProducer<T> producer, std::string instanceName,
                                             std::chrono::milliseconds bound)
    {
        ServiceKey key = keyOf<T>(std::move(instanceName));
        AsyncErased erased = [producer = std::move(producer)](ServiceContainer& c) -> QCoro::Task<std::shared_ptr<void>> {
            return eraseTask(producer(c));
        };
        return addAsync(std::move(key), std::move(erased), bound);
    }

    // Also under a class-name text, for creators that only know the name (the screens' holders).
    // The creator hands out a raw object the caller then owns.
    template <class Base>
    void registerNamedCreator(const std::string& className, std::function<Base*()> create)
    {
        if (m_namedCreators.count(className) != 0)
            throw AlreadyRegisteredError("\"" + className + "\" is already registered in the service container");
        m_namedCreators.emplace(className, std::move(create));
    }

    template <class Base>
    Base* createByClassName(const std::string& className)
    {
        const auto found = m_namedCreators.find(className);
        if (found == m_namedCreators.end())
            throw NotRegisteredError("\"" + className + "\" is not registered in the service container");
        const auto* create = std::any_cast<std::function<Base*()>>(&found->second);
        if (create == nullptr)
            throw NotRegisteredError("\"" + className + "\" is registered in the service container as another kind");
        return (*create)();
    }

    template <class T>
    std::shared_ptr<T> get(const std::string& instanceName = {})
    {
        return std::static_pointer_cast<T>(resolve(keyOf<T>(instanceName)));
    }

    // The same by a key made elsewhere (ServiceContainer::keyOf).
    std::shared_ptr<void> getByKey(const ServiceKey& key) { return resolve(key); }

    template <class T>
    bool isRegistered(const std::string& instanceName = {}) const
    {
        return m_index.count(keyOf<T>(instanceName)) != 0;
    }

    // True once a stored (non-factory) registration holds its object.
    template <class T>
    bool isMade(const std::string& instanceName = {}) const
    {
        const auto found = m_index.find(keyOf<T>(instanceName));
        return found != m_index.end() && m_entries[found->second].object != nullptr;
    }

    bool isMadeKey(const ServiceKey& key) const
    {
        const auto found = m_index.find(key);
        return found != m_index.end() && m_entries[found->second].object != nullptr;
    }

    // Removes every registration, newest first, dropping the stored objects in that order; no
    // dispose call goes to any of them. Reset hooks run afterwards, newest first.
    void reset();
    // Work to undo at reset that the objects themselves do not own (process-wide instances).
    void addResetHook(std::function<void()> hook) { m_resetHooks.push_back(std::move(hook)); }

    std::size_t registrationCount() const { return m_entries.size(); }
    struct Registration {
        RegistrationKind kind;
        ServiceKey key;
    };
    // The keys in registration order.
    std::vector<Registration> registrations() const;

    void setObserver(std::function<void(const ContainerEvent&)> observer) { m_observer = std::move(observer); }

    template <class T>
    static ServiceKey keyOf(std::string instanceName)
    {
        return ServiceKey{std::type_index(typeid(T)), std::move(instanceName), readableTypeName(typeid(T))};
    }

private:
    using Erased = std::function<std::shared_ptr<void>(ServiceContainer&)>;
    using AsyncErased = std::function<QCoro::Task<std::shared_ptr<void>>(ServiceContainer&)>;

    struct Entry {
        ServiceKey key;
        RegistrationKind kind;
        Erased produce;
        std::shared_ptr<void> object;
        bool making = false;
    };

    template <class T>
    static Erased erase(Producer<T> producer)
    {
        return [producer = std::move(producer)](ServiceContainer& c) -> std::shared_ptr<void> { return producer(c); };
    }
    template <class T>
    static QCoro::Task<std::shared_ptr<void>> eraseTask(QCoro::Task<std::shared_ptr<T>> task)
    {
        std::shared_ptr<T> made = co_await std::move(task);
        std::shared_ptr<void> erased = std::move(made);
        co_return erased;
    }

    Entry& add(ServiceKey key, RegistrationKind kind, Erased produce);
    QCoro::Task<void> addAsync(ServiceKey key, AsyncErased produce, std::chrono::milliseconds bound);
    std::shared_ptr<void> resolve(const ServiceKey& key);
    std::shared_ptr<void> produce(Entry& entry);
    void makeStored(Entry& entry);
    void report(ContainerEvent event) const;

    std::vector<Entry> m_entries;
    std::map<ServiceKey, std::size_t> m_index;
    std::map<std::string, std::any> m_namedCreators;
    std::vector<std::function<void()>> m_resetHooks;
    // The lookups of each producer now running, innermost last.
    std::vector<std::vector<std::string>> m_lookupStack;
    std::function<void(const ContainerEvent&)> m_observer;
};

} // namespace tandrel::di
