/*
 * Checks ServiceContainer, which maps a type plus an optional instance name to a producer and
 * hands out objects by the kind of registration: a new object per lookup, one made at
 * registration, one made at first lookup, or one awaited from a coroutine within a time bound. The
 * tests drive registration, lookup, observer events, reset, taking over owned objects and
 * class-name creators. They also read the error types and messages for missing, duplicate, failing
 * and late registrations. Async registrations are awaited through test::run, and each producer is
 * given the container so it can look up what it depends on.
 */
#include "core/async/Delay.h"
#include "core/di/ServiceContainer.h"
#include "support/DecimalCommaLocale.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tandrel::di {
namespace {

using test::run;

// Records its name into the given list when destroyed, so a test can read the order in which the
// container dropped its objects; with no list it records nothing.
struct Engine {
    explicit Engine(std::vector<std::string>* gone = nullptr, std::string name = "engine")
        : gone(gone), name(std::move(name))
    {
    }
    ~Engine()
    {
        if (gone != nullptr)
            gone->push_back(name);
    }
    std::vector<std::string>* gone;
    std::string name;
};
// Holds an Engine that its producer looked up, to show one registration depending on another.
struct Wheel {
    std::shared_ptr<Engine> engine;
};
// Two implementations behind one interface, told apart by kind(), so a test can see which named
// registration a lookup reached.
struct Base {
    virtual ~Base() = default;
    virtual std::string kind() const = 0;
};
struct First : Base {
    std::string kind() const override { return "first"; }
};
struct Second : Base {
    std::string kind() const override { return "second"; }
};

// Kept in a shared_ptr so every copy of a producer that captures it counts into one total.
struct Made {
    int calls = 0;
};

// Each kind against the questions that tell them apart: is the object made at registration,
// and does every lookup give the same one.
struct KindCase {
    const char* name;
    RegistrationKind kind;
    // Producer calls expected right after registering, before any lookup.
    int madeAtRegistration;
    bool sameEachLookup;
};

// gtest calls this to print a parameter, so a failing case shows its name instead of raw bytes.
void PrintTo(const KindCase& c, std::ostream* out)
{
    *out << c.name;
}

class EveryKind : public testing::TestWithParam<KindCase> {};

TEST_P(EveryKind, MakesItsObjectWhenAndAsOftenAsItsKindSays)
{
    const KindCase& kase = GetParam();
    ServiceContainer c;
    auto made = std::make_shared<Made>();
    // Captures made by value; the container's copies of the producer still share one Made.
    ServiceContainer::Producer<Engine> producer = [made](ServiceContainer&) {
        ++made->calls;
        return std::make_shared<Engine>();
    };
    switch (kase.kind) {
    case RegistrationKind::factory:
        c.registerFactory<Engine>(producer);
        break;
    case RegistrationKind::singleton:
        c.registerSingleton<Engine>(producer);
        break;
    case RegistrationKind::lazySingleton:
        c.registerLazySingleton<Engine>(producer);
        break;
    case RegistrationKind::awaitedSingleton:
        // The awaited kind wraps the same producer in a coroutine, with the default instance name
        // and a five-second bound; run drives the task until registration finishes.
        run(c.registerSingletonAsync<Engine>(
            [producer](ServiceContainer& c) -> QCoro::Task<std::shared_ptr<Engine>> {
                auto engine = producer(c);
                co_return engine;
            },
            {}, std::chrono::seconds(5)));
        break;
    }
    EXPECT_EQ(made->calls, kase.madeAtRegistration);
    const auto first = c.get<Engine>();
    const auto second = c.get<Engine>();
    EXPECT_EQ(first == second, kase.sameEachLookup);
    // A stored object is made once in all, whether at registration or at first lookup; a factory
    // runs once per lookup, so 0 + 2 gives 2 calls.
    EXPECT_EQ(made->calls, kase.sameEachLookup ? 1 : kase.madeAtRegistration + 2);
}

// The last argument names each instantiation after its case.
INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind,
                         testing::Values(KindCase{"factory", RegistrationKind::factory, 0, false},
                                         KindCase{"singleton", RegistrationKind::singleton, 1, true},
                                         KindCase{"lazy", RegistrationKind::lazySingleton, 0, true},
                                         KindCase{"awaited", RegistrationKind::awaitedSingleton, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ServiceContainer, MissingAndDuplicateKeysAreErrorsThatNameTheKey)
{
    ServiceContainer c;
    c.registerFactory<Base>([](ServiceContainer&) { return std::make_shared<First>(); }, "first");

    try {
        // The only Base carries the name "first", so an unnamed lookup must not find it.
        c.get<Base>();
        FAIL() << "an unnamed lookup found the named registration";
    } catch (const NotRegisteredError& error) {
        EXPECT_STREQ(error.what(), "Base is not registered in the service container");
    }
    try {
        c.get<Engine>("other");
        FAIL();
    } catch (const NotRegisteredError& error) {
        EXPECT_STREQ(error.what(), "Engine \"other\" is not registered in the service container");
    }
    try {
        // The key is the type and name whatever the kind, so a lazy singleton under a factory's
        // key is refused.
        c.registerLazySingleton<Base>([](ServiceContainer&) { return std::make_shared<Second>(); }, "first");
        FAIL();
    } catch (const AlreadyRegisteredError& error) {
        EXPECT_STREQ(error.what(), "Base \"first\" is already registered in the service container");
    }
    // The first registration is untouched by the refused one.
    EXPECT_EQ(c.get<Base>("first")->kind(), "first");
    EXPECT_EQ(c.registrationCount(), 1U);
}

TEST(ServiceContainer, InstanceNamesKeepProducersOfOneTypeApart)
{
    ServiceContainer c;
    c.registerFactory<Base>([](ServiceContainer&) { return std::make_shared<First>(); }, "first");
    c.registerFactory<Base>([](ServiceContainer&) { return std::make_shared<Second>(); }, "second");
    EXPECT_EQ(c.get<Base>("first")->kind(), "first");
    EXPECT_EQ(c.get<Base>("second")->kind(), "second");
}

TEST(ServiceContainer, ProducersFindTheirCollaboratorsAtTheMomentTheyRun)
{
    ServiceContainer c;
    std::vector<ContainerEvent> events;
    c.setObserver([&events](const ContainerEvent& event) { events.push_back(event); });
    c.registerLazySingleton<Engine>([](ServiceContainer&) { return std::make_shared<Engine>(); });
    // Wheel's producer runs at registration and looks up Engine, which makes the lazy Engine
    // inside it; Engine's made event therefore comes before Wheel's, and Wheel's event lists that
    // lookup.
    c.registerSingleton<Wheel>([](ServiceContainer& c) { return std::make_shared<Wheel>(Wheel{c.get<Engine>()}); });

    EXPECT_EQ(c.get<Wheel>()->engine, c.get<Engine>());
    // Four events in all, counted after the two lookups above, so those lookups of stored objects
    // add none; only the last two are checked.
    ASSERT_EQ(events.size(), 4U);
    EXPECT_EQ(events[2].type, ContainerEvent::Type::made);
    EXPECT_EQ(events[2].key, "Engine");
    EXPECT_TRUE(events[2].lookups.empty());
    EXPECT_EQ(events[3].key, "Wheel");
    EXPECT_EQ(events[3].lookups, std::vector<std::string>{"Engine"});
}

TEST(ServiceContainer, AThrowingSingletonIsNotRegisteredAndALaterLookupFailureChangesNothing)
{
    ServiceContainer c;
    // A singleton whose producer throws at registration passes the error on and leaves no
    // registration behind.
    EXPECT_THROW(c.registerSingleton<Engine>([](ServiceContainer&) -> std::shared_ptr<Engine> {
        throw StateError("no engine");
    }),
                 StateError);
    EXPECT_FALSE(c.isRegistered<Engine>());

    bool fail = true;
    // fail is captured by reference, so flipping it changes what the same registered producer
    // does.
    c.registerLazySingleton<Engine>([&fail](ServiceContainer&) -> std::shared_ptr<Engine> {
        if (fail)
            throw StateError("not yet");
        return std::make_shared<Engine>();
    });
    // A failed first lookup of a lazy singleton stores nothing, and the next lookup runs the
    // producer again.
    EXPECT_THROW(c.get<Engine>(), StateError);
    EXPECT_FALSE(c.isMade<Engine>());
    fail = false;
    EXPECT_NE(c.get<Engine>(), nullptr);
    EXPECT_TRUE(c.isMade<Engine>());
}

TEST(ServiceContainer, AnAwaitedRegistrationPastItsBoundFailsAndRegistersNothing)
{
    ServiceContainer c;
    // Waits an hour, far past the 50 ms bound, so only the bound can end the wait.
    auto hang = [](ServiceContainer&) -> QCoro::Task<std::shared_ptr<Engine>> {
        co_await delay(std::chrono::hours(1));
        co_return std::make_shared<Engine>();
    };
    try {
        run(c.registerSingletonAsync<Engine>(hang, "slow", std::chrono::milliseconds(50)));
        FAIL() << "the wait had no bound";
    } catch (const TimeoutError& error) {
        // The message names the type and the quoted instance name.
        EXPECT_NE(std::string(error.what()).find("Engine \"slow\" was not ready within"), std::string::npos)
            << error.what();
    }
    EXPECT_FALSE(c.isRegistered<Engine>("slow"));
}

TEST(ServiceContainer, TheBoundInATimeoutIsWrittenWithAPointUnderADecimalComma)
{
    // Switches to a locale that writes decimals with a comma for this test; where none is
    // installed the test is skipped.
    test::DecimalCommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << comma.missing();
    const struct {
        std::chrono::milliseconds bound;
        const char* text;
    } cases[] = {{std::chrono::milliseconds(50), "within 0.050 s"}, {std::chrono::milliseconds(5), "within 0.005 s"}};
    for (const auto& c : cases) {
        // A fresh container per case, so each registers "slow" from empty.
        ServiceContainer container;
        auto hang = [](ServiceContainer&) -> QCoro::Task<std::shared_ptr<Engine>> {
            co_await delay(std::chrono::hours(1));
            co_return std::make_shared<Engine>();
        };
        try {
            run(container.registerSingletonAsync<Engine>(hang, "slow", c.bound));
            // ADD_FAILURE rather than FAIL, since FAIL returns from the test and would skip the
            // later cases.
            ADD_FAILURE() << "the wait had no bound";
        } catch (const TimeoutError& error) {
            EXPECT_NE(std::string(error.what()).find(c.text), std::string::npos) << error.what();
        }
    }
}

TEST(ServiceContainer, AnAwaitedProducerThatFailsPassesItsErrorOn)
{
    ServiceContainer c;
    // The producer fails after a suspension, so the error crosses an await before reaching run's
    // caller with its type intact.
    auto failing = [](ServiceContainer&) -> QCoro::Task<std::shared_ptr<Engine>> {
        co_await delay(std::chrono::milliseconds(1));
        throw ArgumentError("bad configuration");
    };
    EXPECT_THROW(run(c.registerSingletonAsync<Engine>(failing, {}, std::chrono::seconds(5))), ArgumentError);
    EXPECT_FALSE(c.isRegistered<Engine>());
}

TEST(ServiceContainer, ResetDropsStoredObjectsNewestFirstThenRunsItsHooks)
{
    // Declared outside the block so it outlives the container whose engines write into it.
    std::vector<std::string> gone;
    {
        ServiceContainer c;
        c.registerSingleton<Engine>([&gone](ServiceContainer&) { return std::make_shared<Engine>(&gone, "first"); }, "a");
        c.registerLazySingleton<Engine>([&gone](ServiceContainer&) { return std::make_shared<Engine>(&gone, "lazy"); }, "b");
        c.registerSingleton<Engine>([&gone](ServiceContainer&) { return std::make_shared<Engine>(&gone, "second"); }, "c");
        c.addResetHook([&gone] { gone.push_back("hook"); });
        // Makes the lazy engine, so reset has it to drop.
        c.get<Engine>("b");
        c.reset();
        // Objects go in reverse registration order, not making order: they were made first,
        // second, lazy, but c's "second", b's "lazy" and a's "first" are dropped in that order,
        // and the hook runs after them.
        EXPECT_EQ(gone, (std::vector<std::string>{"second", "lazy", "first", "hook"}));
        EXPECT_EQ(c.registrationCount(), 0U);
        EXPECT_THROW(c.get<Engine>("a"), NotRegisteredError);
        // An emptied container takes the same keys again.
        c.registerSingleton<Engine>([&gone](ServiceContainer&) { return std::make_shared<Engine>(&gone, "again"); }, "a");
    }
    // Destroying the container dropped the object registered after the reset.
    EXPECT_EQ(gone.back(), "again");
}

TEST(ServiceContainer, FactoryObjectsMadeWithOwnedCanBeTakenOverOnlyWhileUnshared)
{
    ServiceContainer c;
    // owned marks the object as made from a unique_ptr, which release needs to hand it back.
    c.registerFactory<Base>([](ServiceContainer&) { return owned<Base>(std::make_unique<Second>()); }, "owned");
    c.registerFactory<Base>([](ServiceContainer&) -> std::shared_ptr<Base> { return std::make_shared<First>(); }, "plain");

    // The temporary from get is the only holder, so release can take it over.
    std::unique_ptr<Base> mine = release(c.get<Base>("owned"));
    EXPECT_EQ(mine->kind(), "second");
    // An object made with make_shared cannot be released.
    EXPECT_THROW(release(c.get<Base>("plain")), StateError);
    auto shared = c.get<Base>("owned");
    auto other = shared;
    // other still holds the object, so release refuses.
    EXPECT_THROW(release(std::move(shared)), StateError);
}

TEST(ServiceContainer, ClassNameCreatorsHandOutNewObjectsAndKnowNoOtherName)
{
    ServiceContainer c;
    // The creator returns a new raw pointer on each call; the caller owns it, here through
    // unique_ptr.
    c.registerNamedCreator<Base>("Second", [] { return static_cast<Base*>(new Second); });
    std::unique_ptr<Base> one(c.createByClassName<Base>("Second"));
    std::unique_ptr<Base> two(c.createByClassName<Base>("Second"));
    EXPECT_NE(one, two);
    EXPECT_EQ(one->kind(), "second");
    // Only names passed to registerNamedCreator are known, even when a type of that name exists.
    EXPECT_THROW(c.createByClassName<Base>("First"), NotRegisteredError);
    EXPECT_THROW(c.registerNamedCreator<Base>("Second", [] { return static_cast<Base*>(new First); }),
                 AlreadyRegisteredError);
}

TEST(ServiceContainer, ReadableTypeNamesDropNamespaces)
{
    EXPECT_EQ(readableTypeName(typeid(ServiceContainer)), "ServiceContainer");
    // Every namespace is dropped, inside template arguments too, and the space between closing
    // brackets is kept.
    EXPECT_EQ(readableTypeName(typeid(std::vector<std::shared_ptr<Base>>)), "vector<shared_ptr<Base> >");
}

} // namespace
} // namespace tandrel::di
