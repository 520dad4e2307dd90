/*
 * Turns a location into a page and keeps the stack, the shell page and the current location in
 * step. go and push redirect the location, match its path against the route table and build a
 * page; go then swaps the stack or the shell's inner page, while push appends. Stack changes and
 * their signals come before setLocation, so a listener to locationChanged already sees the new
 * stack.
 */
#include "platform/routing/router.h"

#include "platform/base/log.h"

#include <utility>

namespace kestrune::routing {

namespace {

// More redirects in a row than this is a loop in the redirect rules.
constexpr int redirectLimit = 5;

}  // namespace

Router::Router(RouterConfig config, QObject* parent) : QObject(parent), config_(std::move(config))
{
    // Needs config_ in place, as it builds the first page. A view connected after construction
    // misses these signals and has to read pages itself.
    go(QStringLiteral("/"));
}

// The pages are the router's children and go with it.
Router::~Router() = default;

QString Router::redirected(const QString& location) const
{
    QString current = location;
    // The rule sees only the path but its answer is compared with the whole location: if it
    // answers "/a" for "/a", then "/a?x=1" becomes "/a" in the first round and settles in the
    // second.
    for (int i = 0; config_.redirect && i < redirectLimit; ++i) {
        const auto next = config_.redirect(pathOfLocation(current));
        if (!next || *next == current)
            return current;
        current = *next;
    }
    if (config_.redirect)
        log::diagnostic(QStringLiteral("too many redirects from ") + location, QStringLiteral("Router"));
    return current;
}

Router::Match Router::match(const QString& location)
{
    Match m;
    m.state.router = this;
    m.state.location = location;
    m.state.path = pathOfLocation(location);
    m.state.pageKey = m.state.path;
    // The first match wins, so a literal "/repository/new" must stand before "/repository/:id" to
    // be reached.
    for (const auto& entry : config_.routes) {
        if (const auto* route = std::get_if<Route>(&entry)) {
            if (auto params = matchRoute(route->path, m.state.path)) {
                m.route = route;
                m.state.params = std::move(*params);
                return m;
            }
            continue;
        }
        const auto& shell = std::get<ShellRoute>(entry);
        for (const auto& route : shell.routes) {
            if (auto params = matchRoute(route.path, m.state.path)) {
                m.route = &route;
                m.shell = &shell;
                m.state.params = std::move(*params);
                return m;
            }
        }
    }
    return m;
}

Page* Router::buildPage(const Match& m) const
{
    if (m.route)
        return m.route->build(m.state);
    if (config_.errorPage)
        return config_.errorPage(m.state);
    return new Page(m.state.pageKey, QUrl(), nullptr, m.state.location);
}

void Router::go(const QString& location)
{
    const Match m = match(redirected(location));
    if (!m.shell) {
        // One top-level page; the same page again stays as it is.
        Page* page = buildPage(m);
        if (pages_.size() == 1 && !shell_ && pages_.first()->key() == page->key()) {
            // The key is known only once the page is built; this spare never entered the stack, so
            // it can go at once.
            delete page;
        } else {
            replaceStack(page);
        }
        setLocation(m.state.location);
        return;
    }
    Page* child = buildPage(m);
    if (shell_ && !pages_.isEmpty() && pages_.first() == shell_) {
        if (pages_.size() > 1) {
            while (pages_.size() > 1)
                pages_.takeLast()->deleteLater();
            emit pagesPopped(1);
        }
        if (shell_->child() && shell_->child()->key() == child->key())
            delete child;
        else
            shell_->setChild(child);
        if (m.shell->update)
            m.shell->update(*shell_, m.state);
    } else {
        Page* shell = m.shell->build(m.state);
        // The inner page is set before the stack is replaced, so a view handling pagesReset finds
        // the shell already filled.
        shell->setChild(child);
        replaceStack(shell);
        // Set only now because replaceStack clears shell_.
        shell_ = shell;
    }
    setLocation(m.state.location);
}

void Router::push(const QString& location)
{
    const Match m = match(redirected(location));
    if (m.shell) {
        go(m.state.location);
        return;
    }
    Page* page = buildPage(m);
    page->setParent(this);
    pages_.append(page);
    emit pagePushed(page);
    setLocation(m.state.location);
}

void Router::pop()
{
    if (pages_.size() <= 1) {
        go(QStringLiteral("/"));
        return;
    }
    pages_.takeLast()->deleteLater();
    // The depth is the size after removal: popping one of three pages reports 2.
    emit pagesPopped(static_cast<int>(pages_.size()));
    Page* below = pages_.last();
    setLocation(below->child() ? below->child()->location() : below->location());
}

void Router::back()
{
    if (Page* page = top(); page && page->viewModelBack())
        return;
    pop();
}

void Router::setLocation(const QString& location)
{
    if (location == location_)
        return;
    location_ = location;
    emit locationChanged();
}

void Router::replaceStack(Page* page)
{
    // Later, not now: the view still shows the old pages until it has taken the new stack.
    for (Page* old : std::as_const(pages_))
        old->deleteLater();
    pages_.clear();
    shell_ = nullptr;
    page->setParent(this);
    pages_.append(page);
    emit pagesReset();
}

QQmlListProperty<Page> Router::pageList()
{
    using List = QQmlListProperty<Page>;
    // Reads pages_ in place; with only count and at supplied, QML cannot append or clear.
    return List(
        this, &pages_, [](List* list) { return static_cast<QList<Page*>*>(list->data)->size(); },
        [](List* list, qsizetype i) { return static_cast<QList<Page*>*>(list->data)->at(i); });
}

}  // namespace kestrune::routing
