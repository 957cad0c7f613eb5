/*
 * Owns the app's dependency container and builds it asynchronously on the first init. A build runs
 * into a fresh container, which is kept only on success. Callers that arrive during a build wait
 * on a shared wakeup. Lookups and bloc creation go through built(), which raises StateError until
 * a build has succeeded. dispose resets the container's contents but keeps the container.
 */
#include "entry/AppDependenciesManagementDelegate.h"

#include "core/async/Wakeup.h"
#include "core/di/InitServiceContainer.h"

namespace tandrel {

AppDependenciesManagementDelegate::AppDependenciesManagementDelegate(di::ContainerSettings settings, Builder build)
    : m_settings(std::move(settings)), m_build(std::move(build))
{
    // When no builder is given, the default builds from the container settings through
    // initServiceContainer.
    if (!m_build)
        m_build = [](di::ServiceContainer& container, di::ContainerSettings containerSettings) {
            return di::initServiceContainer(container, std::move(containerSettings));
        };
}

AppDependenciesManagementDelegate::~AppDependenciesManagementDelegate() = default;

std::shared_ptr<AppDependenciesManagementDelegate> AppDependenciesManagementDelegate::_instance()
{
    // A single process-wide instance, created on the first call.
    static const auto instance = std::make_shared<AppDependenciesManagementDelegate>();
    return instance;
}

void AppDependenciesManagementDelegate::setContainerObserver(std::function<void(const di::ContainerEvent&)> observer)
{
    m_observer = std::move(observer);
}

QCoro::Task<void> AppDependenciesManagementDelegate::init()
{
    if (m_container)
        co_return;
    if (m_building) {
        // A second caller waits for the build under way; it has its own bound inside.
        auto built = m_built;
        const auto unbounded = std::chrono::hours(24);
        auto waiting = built->wait(unbounded);
        co_await std::move(waiting);
        // The waiter returns whether the build succeeded or failed. Only a later call to built()
        // shows which.
        co_return;
    }
    m_building = true;
    m_built = std::make_shared<Wakeup>();
    auto built = m_built;
    // A fresh container each time, never a shared one; it is kept only when the build succeeds,
    // and a failed one is emptied (newest first) as it goes.
    auto fresh = std::make_unique<di::ServiceContainer>();
    // The observer is set before building so that container events raised during the build reach
    // it.
    fresh->setObserver(m_observer);
    std::exception_ptr failure;
    try {
        auto building = m_build(*fresh, m_settings);
        co_await std::move(building);
    } catch (...) {
        failure = std::current_exception();
    }
    // This flag is cleared before the waiters are woken, so after a failed build the next init
    // starts a new build.
    m_building = false;
    if (!failure)
        m_container = std::move(fresh);
    else
        fresh.reset();
    // Waiters are woken on failure too, before the exception is rethrown to this caller.
    built->wake();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> AppDependenciesManagementDelegate::dispose()
{
    if (m_container)
        m_container->reset();
    co_return;
}

di::ServiceContainer& AppDependenciesManagementDelegate::built()
{
    if (!m_container)
        throw StateError("Dependency factory not initialized. Call init first.");
    return *m_container;
}

std::shared_ptr<void> AppDependenciesManagementDelegate::getByKey(const di::ServiceKey& key)
{
    return built().getByKey(key);
}

BlocBase* AppDependenciesManagementDelegate::createBloc(const QString& className)
{
    return built().createByClassName<BlocBase>(className.toStdString());
}

} // namespace tandrel
