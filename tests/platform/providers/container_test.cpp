// The synchronous side of the provider container: plain, state and notifier providers, families,
// overrides, errors, listeners, clean-up and disposal order.
#include "platform/providers/providers.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

using namespace kestrune;

namespace {

// A notifier whose state is replaced whole by its one method.
class NumberNotifier : public Notifier<int> {
public:
    int build(Ref&) override { return 1; }
    void change(int value) { setState(value); }
};

// Differs from its base only in the starting value, so an override can be recognised by 40 while
// change() still works as inherited.
class FixedNumberNotifier : public NumberNotifier {
public:
    int build(Ref&) override { return 40; }
};

// Shared by several tests. The values live in each test's own container, so a change made in one
// test is not seen in another.
inline const NotifierProvider<NumberNotifier> numberProvider{"numberProvider"};

}  // namespace

TEST(ProviderContainer, APlainProviderIsMadeOnceAndKept)
{
    int builds = 0;
    // The body returns a pointer so that identity can be compared: a second run would give a
    // different object even though both hold 5.
    const Provider<std::shared_ptr<int>> serviceProvider{"serviceProvider", [&](Ref&) {
                                                             ++builds;
                                                             return std::make_shared<int>(5);
                                                         }};
    ProviderContainer container;
    auto first = container.read(serviceProvider);
    auto second = container.read(serviceProvider);
    EXPECT_EQ(first, second);  // the same object
    EXPECT_EQ(builds, 1);

    ProviderContainer other;
    EXPECT_NE(other.read(serviceProvider), first);  // each container has its own states
}

// Changes one of three kinds of source, with and without a listener on the provider that combines
// them. The listener decides when the rebuild happens, at once or on the next read, but not its
// result nor the number of rebuilds.
TEST(ProviderContainer, WatchersRebuildWhenWhatTheyWatchChanges)
{
    int plainValue = 1;
    int builds = 0;
    // The container cannot see an ordinary variable change, so this source shows a new value only
    // after it has been invalidated.
    const Provider<int> plainSource{"plainSource", [&](Ref&) { return plainValue; }};
    const StateProvider<int> stateSource{"stateSource", [](Ref&) { return 1; }};
    const Provider<int> combined{"combined", [&](Ref& ref) {
                                     ++builds;
                                     // Each source fills its own decimal digit, so the result
                                     // tells which one changed: 111 at first, then 211, 121 or
                                     // 112.
                                     return ref.watch(plainSource) * 100 + ref.watch(stateSource) * 10
                                            + ref.watch(numberProvider);
                                 }};

    struct Case {
        const char* name;
        // The change receives the container because each round of the loop makes a fresh one.
        std::function<void(ProviderContainer&)> change;
        int expected;
    };
    const Case cases[] = {
        {"a watched plain provider is invalidated",
         [&](ProviderContainer& c) {
             plainValue = 2;
             c.invalidate(plainSource);
         },
         211},
        {"a watched state is set", [&](ProviderContainer& c) { c.notifier(stateSource)->set(2); }, 121},
        {"a watched notifier replaces its state", [](ProviderContainer& c) { c.notifier(numberProvider)->change(2); },
         112},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool listened : {true, false}) {
            SCOPED_TRACE(listened ? "listened: rebuilt at once" : "not listened: rebuilt on the next read");
            // The first case leaves 2 in this variable, so it is put back before each round;
            // otherwise the next round would start from 211.
            plainValue = 1;
            builds = 0;
            ProviderContainer container;
            std::vector<int> heard;
            // Left empty in the rounds without a listener. It is declared after the container and
            // so is destroyed before it.
            Subscription sub;
            if (listened)
                sub = container.listen(combined, [&](const int& v) { heard.push_back(v); });
            EXPECT_EQ(container.read(combined), 111);

            c.change(container);

            // Checked before the next read, which would hide the difference: with a listener the
            // second build has already run, without one it is still to come.
            EXPECT_EQ(builds, listened ? 2 : 1);
            EXPECT_EQ(heard, listened ? std::vector<int>{c.expected} : std::vector<int>{});
            EXPECT_EQ(container.read(combined), c.expected);
            // In both modes the total is now 2, so the read after a listened rebuild did not run
            // the body again.
            EXPECT_EQ(builds, 2);
        }
    }
}

// The top depends on the root directly and through both sides. It must be rebuilt after both sides
// are up to date: with root 2 that gives 3 + 20 + 2 = 25. Telling it once for each path would run
// it more than once, or let it mix a new left with an old right.
TEST(ProviderContainer, ADiamondRebuildsItsTopOnceAndReadDoesNotWatch)
{
    int topBuilds = 0, readerBuilds = 0;
    const StateProvider<int> rootProvider{"rootProvider", [](Ref&) { return 1; }};
    const Provider<int> leftProvider{"leftProvider", [&](Ref& ref) { return ref.watch(rootProvider) + 1; }};
    const Provider<int> rightProvider{"rightProvider", [&](Ref& ref) { return ref.watch(rootProvider) * 10; }};
    const Provider<int> topProvider{"topProvider", [&](Ref& ref) {
                                        ++topBuilds;
                                        return ref.watch(leftProvider) + ref.watch(rightProvider)
                                               + ref.watch(rootProvider);
                                    }};
    const Provider<int> readerProvider{"readerProvider", [&](Ref& ref) {
                                           ++readerBuilds;
                                           return ref.read(rootProvider);
                                       }};
    ProviderContainer container;
    std::vector<int> heard;
    auto sub = container.listen(topProvider, [&](const int& v) { heard.push_back(v); });
    // Listening makes a wrongly recorded dependency visible: the reader would be rebuilt at once
    // when the root changes, and its count would go to 2.
    auto readerSub = container.listen(readerProvider, [](const int&) {});
    EXPECT_EQ(container.read(topProvider), 2 + 10 + 1);

    container.notifier(rootProvider)->set(2);

    // One entry is expected, so no intermediate sum was ever reported.
    EXPECT_EQ(heard, std::vector<int>{3 + 20 + 2});
    EXPECT_EQ(topBuilds, 2);
    EXPECT_EQ(readerBuilds, 1);
    EXPECT_EQ(container.read(readerProvider), 1);  // read took the value once, without a dependency
}

// Members of a family are told apart by their id. Invalidating one must rebuild that one and its
// watchers, and leave its siblings alone.
TEST(ProviderContainer, FamilyMembersAreIndependent)
{
    std::map<QString, int> builds;
    std::map<QString, int> versions;
    const Family<Provider<QString>> labelProvider{"labelProvider", [&](Ref&, const QString& id) {
                                                      ++builds[id];
                                                      // The version is outside data the container does not
                                                      // know about. It begins at 0 for a new id, and
                                                      // raising it shows in the label only if the member
                                                      // is really rebuilt.
                                                      return id + ":" + QString::number(versions[id]);
                                                  }};
    int watcherBuilds = 0;
    const Provider<QString> watchesAProvider{"watchesAProvider", [&](Ref& ref) {
                                                 ++watcherBuilds;
                                                 return ref.watch(labelProvider("a"));
                                             }};
    ProviderContainer container;
    const QStringList ids{"a", "b", "c"};
    for (const auto& id : ids)
        EXPECT_EQ(container.read(labelProvider(id)), id + ":0");
    EXPECT_EQ(container.read(watchesAProvider), "a:0");

    struct Case {
        QString invalidated;
        int watcherBuildsAfter;
    };
    // The watcher counts are running totals over the three rounds: invalidating "b" leaves the
    // first build in place, "a" causes the second, and "c" adds nothing.
    const Case cases[] = {{"b", 1}, {"a", 2}, {"c", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.invalidated.toStdString());
        // A copy taken before the change lets each member be compared with its own earlier count,
        // which must rise by one for the invalidated id and by nothing for the others.
        const auto before = builds;
        ++versions[c.invalidated];
        container.invalidate(labelProvider(c.invalidated));
        for (const auto& id : ids) {
            EXPECT_EQ(container.read(labelProvider(id)), id + ":" + QString::number(versions[id]));
            EXPECT_EQ(builds[id], before.at(id) + (id == c.invalidated ? 1 : 0)) << id.toStdString();
        }
        EXPECT_EQ(container.read(watchesAProvider), "a:" + QString::number(versions["a"]));
        EXPECT_EQ(watcherBuilds, c.watcherBuildsAfter);
    }
}

// A group reaches across families of different kinds: invalidating it with an id hits the member
// with that id in each family that was given the group. A family made without the group keeps its
// members.
TEST(ProviderContainer, AGroupInvalidatesTheIdsMemberOfEachFamilyThatJoinedIt)
{
    const FamilyGroup group{"group"};
    std::map<QString, int> builds;
    // The new count is also the member's value, and the family name in the key keeps equal ids of
    // different families apart.
    const Family<Provider<int>> counted{"counted", [&](Ref&, const QString& id) { return ++builds["counted " + id]; },
                                        group};
    const Family<StateProvider<QString>> state{"state",
                                               [&](Ref&, const QString& id) {
                                                   ++builds["state " + id];
                                                   return QStringLiteral("initial");
                                               },
                                               group};
    const Family<Provider<int>> outside{"outside", [&](Ref&, const QString& id) { return ++builds["outside " + id]; }};
    ProviderContainer container;
    // A watcher of a member in the group is made again with it.
    int watcherBuilds = 0;
    const Provider<int> watcher{"watcher", [&](Ref& ref) {
                                    ++watcherBuilds;
                                    return ref.watch(counted("a"));
                                }};
    // Building the watcher already makes counted("a"), so the read of that member below adds no
    // build. The listener also means the watcher is rebuilt during the invalidate, without a
    // further read.
    Subscription listening = container.listen(watcher, [](const int&) {});
    for (const QString id : {"a", "b"}) {
        container.read(counted(id));
        // Taking the notifier first builds the state as "initial"; the set then replaces it. A
        // later "initial" can therefore only come from a new build.
        container.notifier(state(id))->set("changed");
        container.read(outside(id));
    }

    container.invalidate(group, "a");
    // An id that no member was made for is passed over.
    container.invalidate(group, "none");

    EXPECT_EQ(watcherBuilds, 2);
    EXPECT_EQ(container.read(state("a")), "initial");
    EXPECT_EQ(container.read(state("b")), "changed");
    // Members without a listener are rebuilt only when read, so these reads are needed for a
    // wrongly invalidated outsider to show up in the counts.
    for (const QString id : {"a", "b"})
        container.read(outside(id));
    // The whole map is compared, so the id "none" must not have created a member anywhere either.
    EXPECT_EQ(
        builds,
        (std::map<QString, int>{
            {"counted a", 2}, {"counted b", 1}, {"state a", 2}, {"state b", 1}, {"outside a", 1}, {"outside b", 1}}));
}

// Overrides are given when a container is made and hold for that container. The providers are
// shared with a second, plain container, which must still run the real bodies.
TEST(ProviderContainer, OverridesReplaceBodiesInThatContainerOnly)
{
    // Stands for a dependency that must be supplied from outside: its own body only throws, so it
    // is usable just where an override is in place.
    const Provider<QString> databaseProvider{
        "databaseProvider", [](Ref&) -> QString { throw std::logic_error("Database must be initialized in main"); }};
    const Provider<QString> serviceProvider{"serviceProvider",
                                            [&](Ref& ref) { return "service over " + ref.watch(databaseProvider); }};
    const StateProvider<int> pageProvider{"pageProvider", [](Ref&) { return 1; }};
    const Family<Provider<QString>> nameProvider{"nameProvider", [](Ref&, const QString& id) { return "real " + id; }};

    ProviderContainer container({
        databaseProvider.overrideWithValue("the database"),
        pageProvider.overrideWithValue(7),
        nameProvider.overrideWith([](Ref&, const QString& id) { return "fake " + id; }),
        numberProvider.overrideWith([] { return std::make_shared<FixedNumberNotifier>(); }),
    });
    // The service itself is not overridden; its real body runs and finds the replacement when it
    // watches the database.
    EXPECT_EQ(container.read(serviceProvider), "service over the database");
    EXPECT_EQ(container.read(pageProvider), 7);
    EXPECT_EQ(container.read(nameProvider("x")), "fake x");
    EXPECT_EQ(container.read(nameProvider("y")), "fake y");
    EXPECT_EQ(container.read(numberProvider), 40);
    container.notifier(numberProvider)->change(41);  // the fake is still a NumberNotifier
    EXPECT_EQ(container.read(numberProvider), 41);

    ProviderContainer plain;
    EXPECT_EQ(plain.read(nameProvider("x")), "real x");
    EXPECT_EQ(plain.read(numberProvider), 1);
    try {
        // The error starts two levels down and must reach the reader of the service with its type
        // and message unchanged.
        plain.read(serviceProvider);
        FAIL() << "the database provider has no value of its own";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Database must be initialized in main");
    }

    // Two overrides for one provider leave no clear winner, so the constructor refuses them. The
    // extra parentheses keep the commas in the list from splitting the macro's arguments.
    EXPECT_THROW((ProviderContainer({pageProvider.overrideWithValue(1), pageProvider.overrideWithValue(2)})),
                 std::invalid_argument);
}

// An error is kept as a provider's state just as a value is. It passes through watch to
// dependants, is told to listeners through their error callback, and stays until an invalidate
// runs the body again.
TEST(ProviderContainer, AFailingBodyReachesEveryReaderAndInvalidateRetries)
{
    bool failing = true;
    int builds = 0;
    const Provider<int> flakyProvider{"flakyProvider", [&](Ref&) {
                                          ++builds;
                                          if (failing)
                                              throw std::runtime_error("no connection");
                                          return 9;
                                      }};
    const Provider<int> dependentProvider{"dependentProvider", [&](Ref& ref) { return ref.watch(flakyProvider) + 1; }};
    class FailingNotifier : public Notifier<int> {
    public:
        int build(Ref&) override { throw std::runtime_error("cannot start"); }
    };
    const NotifierProvider<FailingNotifier> failingNotifierProvider{"failingNotifierProvider"};

    ProviderContainer container;
    std::vector<QString> errors;
    std::vector<int> values;
    // This first build already fails, yet the failure is not passed to the callback; like an
    // initial value, it is found by reading. Hence a single error is expected later, from the
    // rebuild.
    auto sub = container.listen(
        dependentProvider, [&](const int& v) { values.push_back(v); },
        [&](std::exception_ptr e) { errors.push_back(async::describe(e)); });

    // Reading twice shows that the second reader gets the stored error too. The build count
    // checked below would be higher if either read had tried again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            container.read(dependentProvider);
            FAIL() << "expected the body's error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "no connection");
        }
    }
    EXPECT_THROW(container.read(flakyProvider), std::runtime_error);
    EXPECT_EQ(builds, 1);  // the error is the state: readers get it without running the body again

    failing = true;
    // The dependant has a listener, so both bodies run again at once, fail again, and the callback
    // is told exactly once.
    container.invalidate(flakyProvider);
    EXPECT_EQ(errors, std::vector<QString>{"no connection"});
    failing = false;
    // With the failure switched off the same step recovers: 9 from the source, 10 in the
    // dependant, delivered through the value callback.
    container.invalidate(flakyProvider);
    EXPECT_EQ(values, std::vector<int>{10});
    EXPECT_EQ(container.read(dependentProvider), 10);

    EXPECT_THROW(container.read(failingNotifierProvider), std::runtime_error);
    // A notifier whose build failed gives the error on this path as well, not only through read.
    EXPECT_THROW(container.notifier(failingNotifierProvider)->state(), std::runtime_error);
}

// Covers three ways a listener ends: its subscription is cancelled, the build that registered it
// ends, or the container goes away.
TEST(ProviderContainer, ListenersStopWithTheirSubscriptionOrTheirBuild)
{
    const StateProvider<int> countProvider{"countProvider", [](Ref&) { return 0; }};
    std::vector<int> heardByBody;
    int watcherBuilds = 0;
    const StateProvider<int> otherProvider{"otherProvider", [](Ref&) { return 0; }};
    // Listens to the count in its body and is rebuilt by the other state.
    const Provider<int> listeningProvider{"listeningProvider", [&](Ref& ref) {
                                              ++watcherBuilds;
                                              // Listening is not watching: changes of the count
                                              // reach the callback but do not rebuild this
                                              // provider. Only the other state does, which is why
                                              // the build count ends at 2 after three changes of
                                              // the count.
                                              ref.listen(countProvider,
                                                         [&](const int& v) { heardByBody.push_back(v); });
                                              return ref.watch(otherProvider);
                                          }};
    ProviderContainer container;
    std::vector<int> heard;
    auto sub = container.listen(countProvider, [&](const int& v) { heard.push_back(v); });
    container.read(listeningProvider);

    container.notifier(countProvider)->set(1);
    container.notifier(otherProvider)->set(1);  // ends the build that listened ...
    container.read(listeningProvider);          // ... and the new build listens again, once
    // If the first build's listener were still registered beside the new one, this 2 would be
    // recorded twice.
    container.notifier(countProvider)->set(2);
    sub.cancel();
    // The outer listener has been cancelled and misses the 3, while the one registered by the
    // current build still hears it.
    container.notifier(countProvider)->set(3);

    EXPECT_EQ(heard, (std::vector<int>{1, 2}));
    EXPECT_EQ(heardByBody, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(watcherBuilds, 2);

    // A view model may outlive the container; ending its subscription then touches nothing freed.
    Subscription outliving;
    {
        ProviderContainer shortLived;
        outliving = shortLived.listen(countProvider, [](const int&) {});
    }
    outliving.cancel();
    EXPECT_FALSE(outliving.active());
}

TEST(ProviderContainer, AThrowingListenerIsLoggedAndTheOthersAreStillTold)
{
    test::LogCapture log;
    const StateProvider<int> countProvider{"countProvider", [](Ref&) { return 0; }};
    ProviderContainer container;
    int told = 0;
    // Registered first, so that its exception comes before the second listener is told, if they
    // are called in order of registration. The exception must reach neither the other listener nor
    // the caller of set().
    auto bad = container.listen(countProvider, [](const int&) { throw std::runtime_error("view gone"); });
    auto good = container.listen(countProvider, [&](const int&) { ++told; });
    container.notifier(countProvider)->set(1);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(log.contains("[Providers] a listener of countProvider failed: view gone"));
}

// Follows two builds of one resource. A Ref is valid for the build it was given to: once that
// build ends, it refuses to read or register clean-up, even though the provider itself goes on.
TEST(ProviderContainer, CleanUpRunsBeforeARebuildAndAStaleRefRefusesService)
{
    std::vector<QString> events;
    int builds = 0;
    Ref kept;
    const StateProvider<int> inputProvider{"inputProvider", [](Ref&) { return 0; }};
    const Provider<int> resourceProvider{
        "resourceProvider", [&](Ref& ref) {
            // The number is copied into the clean-up callbacks because the shared counter has
            // moved on by the time the last ones run.
            const int build = ++builds;
            // Copying the Ref out of the body is what lets the test use it after its build has
            // ended.
            kept = ref;
            // Registered before the flush but run after it: clean-up goes in reverse order, so
            // what was set up last is undone first.
            ref.onDispose([&, build] { events.push_back("close " + QString::number(build)); });
            ref.onDispose([&, build] { events.push_back("flush " + QString::number(build)); });
            events.push_back("open " + QString::number(build));
            return ref.watch(inputProvider);
        }};
    {
        ProviderContainer container;
        container.read(resourceProvider);
        // The next build overwrites the shared variable, so the first build's Ref is kept apart
        // here.
        Ref first = kept;
        EXPECT_TRUE(first.mounted());

        // Nobody listens, so this ends the first build without starting another. The second one
        // opens with the read further down.
        container.invalidate(resourceProvider);
        EXPECT_FALSE(first.mounted());
        EXPECT_THROW(first.read(inputProvider), ProviderDisposedError);
        EXPECT_THROW(first.onDispose([] {}), ProviderDisposedError);

        container.read(resourceProvider);
        EXPECT_TRUE(kept.mounted());
    }
    EXPECT_FALSE(kept.mounted());
    // The first build is fully cleaned up before "open 2", and the container's end cleans up the
    // second in the same order.
    EXPECT_EQ(events, (std::vector<QString>{"open 1", "flush 1", "close 1", "open 2", "flush 2", "close 2"}));
}

// Five providers form a graph in which the screen uses the service and the database, the service
// uses the repository and the client, and the repository uses the database. A clean-up may still
// need what its provider watched, so a user must be disposed before the things it uses, whatever
// order they were read in.
TEST(ProviderContainer, DisposalEndsDependantsBeforeWhatTheyDependOn)
{
    std::vector<QString> disposed;
    auto recordDisposal = [&](Ref& ref, const QString& name) {
        // The name is copied because the callback runs long after this helper has returned; the
        // list is captured by reference and outlives the containers.
        ref.onDispose([&disposed, name] { disposed.push_back(name); });
    };
    const Provider<int> databaseProvider{"databaseProvider", [&](Ref& ref) {
                                             recordDisposal(ref, "database");
                                             return 1;
                                         }};
    const Provider<int> clientProvider{"clientProvider", [&](Ref& ref) {
                                           recordDisposal(ref, "client");
                                           return 2;
                                       }};
    const Provider<int> repositoryProvider{"repositoryProvider", [&](Ref& ref) {
                                               recordDisposal(ref, "repository");
                                               return ref.watch(databaseProvider);
                                           }};
    const Provider<int> serviceProvider{"serviceProvider", [&](Ref& ref) {
                                            recordDisposal(ref, "service");
                                            return ref.watch(repositoryProvider) + ref.watch(clientProvider);
                                        }};
    const Provider<int> screenProvider{"screenProvider", [&](Ref& ref) {
                                           recordDisposal(ref, "screen");
                                           return ref.watch(serviceProvider) + ref.watch(databaseProvider);
                                       }};

    // Only these pairs have a required order. The repository and the client, for example, do not
    // use each other and may go either way.
    const std::vector<std::pair<QString, QString>> edges{{"repository", "database"},
                                                         {"service", "repository"},
                                                         {"service", "client"},
                                                         {"screen", "service"},
                                                         {"screen", "database"}};
    struct Order {
        const char* name;
        std::vector<const Provider<int>*> reads;
    };
    const Order orders[] = {
        {"dependants read first", {&screenProvider}},
        {"dependencies read first",
         {&databaseProvider, &clientProvider, &repositoryProvider, &serviceProvider, &screenProvider}},
        {"mixed", {&clientProvider, &screenProvider, &repositoryProvider}},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.name);
        disposed.clear();
        {
            ProviderContainer container;
            for (const auto* p : order.reads)
                container.read(*p);
        }
        // All five names must be present before positions are compared: a missing name would get
        // the position past the end and could pass as disposed later.
        ASSERT_EQ(disposed.size(), 5u);
        for (const auto& [dependant, dependency] : edges) {
            auto pos = [&](const QString& n) {
                return std::find(disposed.begin(), disposed.end(), n) - disposed.begin();
            };
            EXPECT_LT(pos(dependant), pos(dependency))
                << dependant.toStdString() << " before " << dependency.toStdString();
        }
    }
}

// Each of two providers watches the other. Reading the first asks for the second, which asks for
// the first while that is still being built; this must be reported as an error naming the
// provider, not recurse until the stack runs out.
TEST(ProviderContainer, ADependencyCycleFailsInsteadOfRecursing)
{
    const Provider<int>* secondPtr = nullptr;
    // The second provider does not exist yet, so the body goes through a pointer captured by
    // reference. It is set before the first read, and the body does not run earlier than that.
    const Provider<int> firstProvider{"firstProvider", [&](Ref& ref) { return ref.watch(*secondPtr) + 1; }};
    const Provider<int> secondProvider{"secondProvider", [&](Ref& ref) { return ref.watch(firstProvider) + 1; }};
    secondPtr = &secondProvider;
    ProviderContainer container;
    try {
        container.read(firstProvider);
        FAIL() << "expected the cycle to fail";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "provider firstProvider depends on itself");
    }
    EXPECT_THROW(container.read(secondProvider), std::logic_error);
}

// QList shares its buffer between copies and detaches on writing when another copy exists.
// Comparing buffer addresses therefore shows whether changeState edits the container's own list or
// a copy of it.
TEST(ProviderContainer, AStateChangedInPlaceIsNotCopiedUnlessSomeoneElseHoldsIt)
{
    // Its first value set in place: without a copy the list keeps its buffer.
    class ListNotifier : public Notifier<QList<int>> {
    public:
        QList<int> build(Ref&) override { return {0, 0}; }
        void setFirst(int value)
        {
            changeState([value](QList<int>& list) {
                // Refusing before the write means the list is untouched when the exception leaves
                // the callback.
                if (value < 0)
                    throw std::runtime_error("refused");
                list[0] = value;
            });
        }
    };
    const NotifierProvider<ListNotifier> listProvider{"listProvider"};
    ProviderContainer container;
    int told = 0;
    // A listener that reads what it is told and keeps nothing.
    Subscription reader = container.listen(listProvider, [&](const QList<int>&) { ++told; });
    const int* buffer = nullptr;
    {
        // The scope matters: this copy shares the buffer, and if it were still alive during the
        // change, the write would have to detach and the address would differ. constData() takes
        // the address without detaching.
        const QList<int> read = container.read(listProvider);
        buffer = read.constData();
    }
    container.notifier(listProvider)->setFirst(1);
    EXPECT_EQ(container.read(listProvider), (QList<int>{1, 0}));
    EXPECT_EQ(container.read(listProvider).constData(), buffer) << "nobody else held it: changed in place";
    EXPECT_EQ(told, 1);

    // A copy held outside (a listener that keeps what it is told) is left as it was.
    std::vector<QList<int>> kept;
    Subscription keeper = container.listen(listProvider, [&](const QList<int>& list) { kept.push_back(list); });
    container.notifier(listProvider)->setFirst(2);
    // The listener's {2, 0} still shares the state's buffer here, so this write has to go to a new
    // one; otherwise the first kept list would turn into {3, 0}.
    container.notifier(listProvider)->setFirst(3);
    EXPECT_EQ(kept, (std::vector<QList<int>>{{2, 0}, {3, 0}}));
    EXPECT_EQ(container.read(listProvider), (QList<int>{3, 0}));

    // A change that fails leaves the state and tells nobody.
    told = 0;
    // The exception passes through changeState to the caller. Both listeners are still subscribed,
    // so a count of 0 shows that no notification went out.
    EXPECT_THROW(container.notifier(listProvider)->setFirst(-1), std::runtime_error);
    EXPECT_EQ(container.read(listProvider), (QList<int>{3, 0}));
    EXPECT_EQ(told, 0);
}
