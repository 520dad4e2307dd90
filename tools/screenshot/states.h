#pragma once
// The scripted states the screenshot tool can render: the fakes the application starts with and
// what is done before the picture is taken.

#include "app.h"

#include <QSize>
#include <QString>

#include <functional>
#include <vector>

namespace kestrune::screenshot {

struct State {
    QString name;
    std::function<std::vector<ProviderOverride>()> overrides;
    std::function<void(AppRuntime&)> script;
    // The window's size for the picture.
    QSize size{1280, 800};
};

const std::vector<State>& states();
const State* find(const QString& name);

// Runs the event loop until no page of the window is moving in or out and nothing of it is still
// being made (at most five seconds).
void untilAtRest(AppRuntime& runtime);

// Runs the event loop for `ms`, so that transitions finish and values arriving through streams
// are shown.
void settle(int ms);

}  // namespace kestrune::screenshot
