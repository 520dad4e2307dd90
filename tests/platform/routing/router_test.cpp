// The router on a small table of its own: matching with parameters, go, push and pop, the shell
// page, redirects and the page for unmatched locations.
#include "platform/routing/router.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include <functional>
#include <memory>

using namespace kestrune::routing;

namespace {

TEST(MatchRoute, SegmentsAndParameters)
{
    // An empty id means that the row has no parameter to check. A trailing slash is ignored for
    // /settings/, but it does not supply an empty :id, so /repository/ does not match.
    struct Case {
        const char* pattern;
        const char* path;
        bool matches;
        const char* id;
    } cases[] = {
        {"/", "/", true, ""},
        {"/settings", "/settings", true, ""},
        {"/settings", "/settings/", true, ""},
        {"/settings", "/settingsx", false, ""},
        {"/repository/:id", "/repository/abc-1", true, "abc-1"},
        {"/repository/:id", "/repository/", false, ""},
        {"/repository/:id", "/repository/a/b", false, ""},
        {"/planning/milestone/:id", "/planning", false, ""},
        {"/", "relative", false, ""},
    };
    for (const auto& c : cases) {
        const auto params = matchRoute(QString::fromLatin1(c.pattern), QString::fromLatin1(c.path));
        EXPECT_EQ(params.has_value(), c.matches) << c.pattern << " " << c.path;
        // `*c.id` looks at the first character, so rows with an empty id skip the lookup. Testing
        // params first keeps a failed match from being dereferenced.
        if (params && *c.id) {
            EXPECT_EQ(params->value("id"), QString::fromLatin1(c.id));
        }
    }
    // The path ends at whichever of ? and # comes first, so /risks#y?x=1 is cut at the # and the
    // later ? plays no part. An empty location stays empty.
    const struct {
        const char* location;
        const char* path;
    } locations[] = {{"/risks?x=1#y", "/risks"},
                     {"/risks#y?x=1", "/risks"},
                     {"/planning/setup", "/planning/setup"},
                     {"/?", "/"},
                     {"", ""}};
    for (const auto& c : locations)
        EXPECT_EQ(pathOfLocation(QString::fromLatin1(c.location)), QString::fromLatin1(c.path)) << c.location;
}

// Pages record their location in the key; the view model is a plain object named after the route.
Page* page(const RouteState& state, const char* name)
{
    // Created without a parent and handed to the Page; the lifetime tests below pin down when it
    // is deleted.
    auto* viewModel = new QObject;
    // The id follows the colon, so /item/x7 gives "item:x7". Routes without a parameter keep the
    // bare colon, as in "home:".
    viewModel->setObjectName(QString::fromLatin1(name) + ":" + state.params.value("id"));
    return new Page(state.pageKey, QUrl(), viewModel, state.location);
}

// Supplies a table with two shell routes (/ and /b) and two top-level ones (/login and /item/:id),
// and records what the shell callbacks are asked to do.
class RouterTest : public ::testing::Test {
protected:
    // The shell callbacks capture the fixture, so a router built from this config may not outlive
    // it; the tests keep their routers as locals.
    RouterConfig config(std::function<std::optional<QString>(const QString&)> redirect = {})
    {
        ShellRoute shell;
        shell.routes = {{"/", [](const RouteState& s) { return page(s, "home"); }},
                        {"/b", [](const RouteState& s) { return page(s, "b"); }}};
        // The key is fixed, unlike that of the other pages, so tests can recognise the shell
        // whichever inner route is shown. It has no view model; the routed page is its child.
        shell.build = [this](const RouteState& s) {
            ++shellsBuilt;
            return new Page("shell", QUrl(), nullptr, s.location);
        };
        // Records the location alone, which lets a test tell an update of the existing shell from
        // a new build.
        shell.update = [this](Page&, const RouteState& s) { updates.append(s.location); };
        RouterConfig c;
        // The shell goes into the table once its callbacks are set, as it is moved from here.
        c.routes = {Route{"/login", [](const RouteState& s) { return page(s, "login"); }}, std::move(shell),
                    Route{"/item/:id", [](const RouteState& s) { return page(s, "item"); }}};
        c.redirect = std::move(redirect);
        c.errorPage = [](const RouteState& s) { return page(s, "error"); };
        return c;
    }

    // A missing page or view model gives an empty string, so a wrong stack shows up as a failed
    // comparison and not as a crash.
    static QString name(Page* p) { return p && p->viewModel() ? p->viewModel()->objectName() : QString(); }

    // The tests run no event loop, so objects passed to deleteLater would linger. This deletes
    // them before the next test and the leak check.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    int shellsBuilt = 0;
    QStringList updates;
};

TEST_F(RouterTest, StartsAtTheRootInsideTheShell)
{
    Router router(config());
    // No navigation has been asked for yet: the constructor itself goes to the root.
    EXPECT_EQ(router.location(), "/");
    ASSERT_EQ(router.pages().size(), 1);
    EXPECT_EQ(router.pages()[0]->key(), "shell");
    EXPECT_EQ(name(router.pages()[0]->child()), "home:");
}

TEST_F(RouterTest, PushAddsAPageWithItsParameterAndPopReturns)
{
    Router router(config());
    int pushed = 0;
    // -1 cannot be a depth, so the later check also fails if the signal never came.
    int poppedTo = -1;
    QObject::connect(&router, &Router::pagePushed, [&](Page*) { ++pushed; });
    QObject::connect(&router, &Router::pagesPopped, [&](int depth) { poppedTo = depth; });
    router.push("/item/x7");
    EXPECT_EQ(pushed, 1);
    ASSERT_EQ(router.pages().size(), 2);
    EXPECT_EQ(name(router.top()), "item:x7");
    EXPECT_EQ(router.location(), "/item/x7");
    router.pop();
    // The signal carries the number of pages left, not the number removed: one of two was popped
    // and 1 remains.
    EXPECT_EQ(poppedTo, 1);
    EXPECT_EQ(router.location(), "/");
    EXPECT_EQ(router.pages().size(), 1);
}

TEST_F(RouterTest, GoingBetweenShellRoutesKeepsTheShellAndDropsPushedPages)
{
    Router router(config());
    Page* shell = router.pages()[0];
    router.push("/item/1");
    router.go("/b");
    ASSERT_EQ(router.pages().size(), 1);
    // Compares the pointer and not the key, since a rebuilt shell would have the same key.
    EXPECT_EQ(router.pages()[0], shell);
    EXPECT_EQ(name(shell->child()), "b:");
    EXPECT_EQ(shellsBuilt, 1);
    // One entry: neither the first build nor the pushed page went through update, just the move to
    // /b.
    EXPECT_EQ(updates, QStringList{"/b"});

    // The same location again keeps the very same inner page.
    Page* child = shell->child();
    router.go("/b");
    EXPECT_EQ(shell->child(), child);
}

// A view animates a page's item out after the router has let the page go: the view model stays
// while an item that shows it is there, and goes with the last of them. Pushed pages, pages of a
// replaced stack and a shell's inner pages all let go the same way.
TEST_F(RouterTest, APageLeftBehindKeepsItsViewModelUntilItsItemsAreGone)
{
    // `shown` picks the page about to be left and `leave` makes the router drop it, so the checks
    // below are the same for all three ways of leaving.
    struct Case {
        const char* name;
        const char* first;
        std::function<Page*(Router&)> shown;
        std::function<void(Router&)> leave;
    } cases[] = {
        {"popped", "/item/1", [](Router& r) { return r.top(); }, [](Router& r) { r.pop(); }},
        {"replaced", "/item/1", [](Router& r) { return r.top(); }, [](Router& r) { r.go("/login"); }},
        {"shell tab", "/", [](Router& r) { return r.top()->child(); }, [](Router& r) { r.go("/b"); }},
    };
    for (const auto& c : cases) {
        Router router(config());
        router.push(c.first);
        // A QPointer turns null when its object is deleted, so the lifetime can be checked without
        // touching freed memory.
        QPointer<Page> page = c.shown(router);
        ASSERT_TRUE(page) << c.name;
        QPointer<QObject> viewModel = page->viewModel();
        // Plain objects serve as the view's items. There are two, so that losing the first can be
        // told from losing the last.
        auto item = std::make_unique<QObject>();
        auto itemMadeAgain = std::make_unique<QObject>();
        page->keepViewModelFor(item.get());
        page->keepViewModelFor(itemMadeAgain.get());

        c.leave(router);
        // Carries out pending deferred deletions now; the page must be gone after this while its
        // view model is still there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(page) << c.name;
        EXPECT_TRUE(viewModel) << c.name;
        item.reset();
        EXPECT_TRUE(viewModel) << c.name;
        itemMadeAgain.reset();
        EXPECT_FALSE(viewModel) << c.name;
    }
}

// Without a view, or with the router gone first, nothing is left over (the suite runs with a leak
// check) and nothing is deleted twice.
TEST_F(RouterTest, AViewModelGoesWithItsPageOrWithItsLastItem)
{
    QPointer<QObject> unshown;
    QPointer<QObject> shown;
    // Declared outside the block so that it outlives the router.
    auto item = std::make_unique<QObject>();
    {
        Router router(config());
        router.push("/item/1");
        unshown = router.top()->viewModel();
        router.pop();
        router.push("/item/2");
        shown = router.top()->viewModel();
        router.top()->keepViewModelFor(item.get());
        // Flushed while the router is still alive, so the first view model must have gone with its
        // popped page and not with the router.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(unshown);
    }
    // Router and page are gone by now, and the item alone keeps the view model alive.
    EXPECT_TRUE(shown);
    item.reset();
    EXPECT_FALSE(shown);
}

TEST_F(RouterTest, GoToATopLevelPageReplacesTheStack)
{
    Router router(config());
    int resets = 0;
    QObject::connect(&router, &Router::pagesReset, [&] { ++resets; });
    router.go("/item/2");
    EXPECT_EQ(resets, 1);
    ASSERT_EQ(router.pages().size(), 1);
    EXPECT_EQ(name(router.top()), "item:2");
    router.go("/");
    EXPECT_EQ(router.pages()[0]->key(), "shell");
    // Going to /item/2 dropped the first shell, so the root needs a second one. Moves between
    // shell routes, by contrast, keep the count at 1.
    EXPECT_EQ(shellsBuilt, 2);
}

TEST_F(RouterTest, PopWithNothingBelowGoesToTheRoot)
{
    Router router(config());
    // go replaces the stack, so the item is the single page and there is nothing below it to
    // return to.
    router.go("/item/3");
    router.pop();
    EXPECT_EQ(router.location(), "/");
    EXPECT_EQ(router.pages()[0]->key(), "shell");
}

TEST_F(RouterTest, UnmatchedLocationsShowTheErrorPage)
{
    Router router(config());
    router.go("/nope?q=1");
    EXPECT_EQ(name(router.top()), "error:");
    // The page gets the full location with its query, so the error page can show what was asked
    // for.
    EXPECT_EQ(router.top()->location(), "/nope?q=1");
}

TEST_F(RouterTest, RedirectIsAskedBeforeEveryNavigationAndALoopEnds)
{
    // Declared before the router because the redirect holds a reference to it and is already
    // called during construction.
    QStringList asked;
    Router router(config([&](const QString& path) -> std::optional<QString> {
        asked.append(path);
        // /login has to be let through, or the redirect would send it to itself again and again.
        if (path != "/login")
            return QString("/login");
        return std::nullopt;
    }));
    EXPECT_EQ(router.location(), "/login");
    router.push("/item/1");
    EXPECT_EQ(router.location(), "/login");
    // The redirected push still adds a page, so /login now lies on top of /login.
    EXPECT_EQ(router.pages().size(), 2);
    // The target of a redirect is asked about in turn, which gives two entries for the start and
    // two for the push.
    EXPECT_EQ(asked, (QStringList{"/", "/login", "/item/1", "/login"}));

    // /a and /b redirect to one another without end. The test requires that construction returns
    // at one of them and leaves open which.
    Router looping(config([](const QString& path) { return std::optional<QString>(path == "/a" ? "/b" : "/a"); }));
    EXPECT_TRUE(looping.location() == "/a" || looping.location() == "/b");
}

// A view model with a back of its own, as a screen that asks before it is left.
class AsksBeforeLeaving : public QObject {
    Q_OBJECT

public:
    int asked = 0;
    // Q_INVOKABLE makes the method callable by name through the meta-object, so it can be reached
    // from a plain QObject pointer. It just counts and does not navigate, so the page stays.
    Q_INVOKABLE void back() { ++asked; }
};

TEST_F(RouterTest, BackAsksTheTopViewModelWhenItHasABackElsePops)
{
    RouterConfig c = config();
    // Filled in when the route builds its page; the test keeps a watching pointer and does not own
    // the object.
    QPointer<AsksBeforeLeaving> asking;
    // The route has to be added before the config is moved into the router.
    c.routes.push_back(Route{"/ask", [&](const RouteState& s) {
                                 asking = new AsksBeforeLeaving;
                                 return new Page(s.pageKey, QUrl(), asking, s.location);
                             }});
    Router router(std::move(c));
    router.push("/ask");
    ASSERT_TRUE(asking);
    // The item a view makes of the page gets the view model.
    EXPECT_EQ(router.top()->itemProperties().value("viewModel").value<QObject*>(), asking.data());
    router.back();
    EXPECT_EQ(asking->asked, 1);
    // The view model was asked and the router itself popped nothing.
    EXPECT_EQ(router.location(), "/ask");

    // This page's view model is a plain QObject without a back, so the next call pops it. The page
    // below is uncovered but not asked, and its count stays 1.
    router.push("/item/x");
    router.back();
    EXPECT_EQ(router.location(), "/ask");
    EXPECT_EQ(asking->asked, 1);
}

}  // namespace

#include "router_test.moc"
