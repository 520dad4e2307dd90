#pragma once
// Where the route table finds the screens of the features: each screen registers its QML file and
// how to make its view model under its name ("CockpitScreen"). The route table knows screens only
// by name, so it needs nothing from the features; a name nobody registered shows a placeholder.

#include "platform/providers/container.h"
#include "platform/routing/router.h"

#include <QHash>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

namespace kestrune {

// What a screen's view model is made with.
struct ScreenContext {
    ProviderContainer* container = nullptr;
    routing::Router* router = nullptr;
    routing::RouteState route;
};

struct ScreenEntry {
    QUrl source;
    // The view model (the page owns it); may return null for a screen without one.
    std::function<QObject*(const ScreenContext&)> makeViewModel;
};

class ScreenRegistry {
public:
    // The process's registry; filled at start-up before the first router is built.
    static ScreenRegistry& instance();

    void add(const QString& name, ScreenEntry entry) { entries_.insert(name, std::move(entry)); }
    void remove(const QString& name) { entries_.remove(name); }
    std::optional<ScreenEntry> find(const QString& name) const;

private:
    QHash<QString, ScreenEntry> entries_;
};

}  // namespace kestrune
