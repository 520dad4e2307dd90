#pragma once
// A path router: a route table (top-level routes and one kind of shell route whose tab pages are
// shown inside a shell page), a redirect asked before every navigation, and a page for locations
// no route matches. The stack is a list of pages; go replaces it, push adds a page on top, pop
// removes the top page. A view (QML) follows the stack through the signals.

#include "platform/routing/page.h"
#include "platform/routing/route_pattern.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace kestrune::routing {

class Router;

// What a page builder is told about the navigation it builds for.
struct RouteState {
    QString location;  // after the redirect
    QString path;      // the location without query and fragment
    RouteParams params;
    QString pageKey;           // equal for two builds of the same location
    Router* router = nullptr;  // the router that builds the page, for its view model's moves
};

// Makes a page; the router takes ownership.
using PageBuilder = std::function<Page*(const RouteState&)>;

struct Route {
    QString path;
    PageBuilder build;
};

// Routes whose pages are shown inside a shell page. `build` makes the shell page the first time
// one of its routes is shown; `update` tells the existing shell page about each later location.
struct ShellRoute {
    std::vector<Route> routes;
    PageBuilder build;
    std::function<void(Page& shell, const RouteState&)> update;
};

struct RouterConfig {
    std::vector<std::variant<Route, ShellRoute>> routes;
    // The location to go to instead of the given path, or nothing to stay.
    std::function<std::optional<QString>(const QString& path)> redirect;
    PageBuilder errorPage;
};

class Router : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    // The stack for QML, read only: it changes through go, push and pop.
    Q_PROPERTY(QQmlListProperty<kestrune::routing::Page> pages READ pageList NOTIFY pagesReset)

public:
    // Starts at "/" (after the redirect).
    explicit Router(RouterConfig config, QObject* parent = nullptr);
    ~Router() override;

    // Replaces the stack with the pages of `location`: its shell page (the tab page inside), or one
    // top-level page. A shell page already at the bottom stays and only its inner page changes; an
    // inner page with the same key stays as it is.
    Q_INVOKABLE void go(const QString& location);
    // Puts the page of `location` on top. A location inside the shell is gone to instead: the
    // shell exists once, at the bottom.
    Q_INVOKABLE void push(const QString& location);
    // Removes the top page; with nothing below it, goes to "/".
    Q_INVOKABLE void pop();
    // What the top page's back arrow does where its item has none of its own: the page's view
    // model's back() when it has one, else pop().
    Q_INVOKABLE void back();

    QString location() const { return location_; }
    const QList<Page*>& pages() const { return pages_; }
    Page* top() const { return pages_.isEmpty() ? nullptr : pages_.last(); }

signals:
    void locationChanged();
    // The whole stack is new: show `pages` from the bottom.
    void pagesReset();
    void pagePushed(kestrune::routing::Page* page);
    // Pages above `depth` were removed.
    void pagesPopped(int depth);

private:
    struct Match {
        const Route* route = nullptr;
        const ShellRoute* shell = nullptr;
        RouteState state;
    };

    QString redirected(const QString& location) const;
    Match match(const QString& location);
    Page* buildPage(const Match& m) const;
    void setLocation(const QString& location);
    void replaceStack(Page* page);
    QQmlListProperty<Page> pageList();

    RouterConfig config_;
    QList<Page*> pages_;
    QPointer<Page> shell_;  // the shell page while it is at the bottom of the stack
    QString location_;
};

}  // namespace kestrune::routing
