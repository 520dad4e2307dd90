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
    // Done again before each picture, for what lasts a while only (a message).
    std::function<void(AppRuntime&)> beforePicture = {};
};

const std::vector<State>& states();
const State* find(const QString& name);

// Runs the event loop until the window is settled, as a picture of it needs: its data has arrived
// (no database work is on its way), its pages and lists are made, laid out and still, and no animation
// has drawn a frame, each for `quietMs` in a row (at most fifteen seconds; a shown spinner never
// rests, and its frames are not counted). A picture grabbed then is the frame drawn after that.
void untilSettled(AppRuntime& runtime, int quietMs = 300);

// Runs the event loop for `ms`, so that transitions finish and values arriving through streams
// are shown.
void settle(int ms);

}  // namespace kestrune::screenshot
