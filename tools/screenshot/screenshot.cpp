// Renders the application in a scripted state, light or dark, to a PNG. Run under Xvfb with
// QT_QPA_PLATFORM=xcb (scripts/screenshots.sh does): offscreen rendering leaves out Material's
// elevation layers.
//
// Usage: kestrune_screenshot STATE light|dark OUT.png [WIDTHxHEIGHT]
// States are listed in states.cpp.

#include "states.h"

#include "app.h"
#include "core/theme/theme.h"
#include "platform/base/paths.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <cstdio>

using namespace kestrune;

namespace {

// Lets the event loop run for `ms` so that transitions finish and the frame is drawn.
void settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

int usage()
{
    std::fputs("usage: kestrune_screenshot STATE light|dark OUT.png [WIDTHxHEIGHT]\nstates:", stderr);
    for (const auto& state : screenshot::states())
        std::fprintf(stderr, " %s", qPrintable(state.name));
    std::fputs("\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Kestrune"));
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 4 || (args[2] != QLatin1String("light") && args[2] != QLatin1String("dark")))
        return usage();
    const screenshot::State* state = screenshot::find(args[1]);
    if (!state)
        return usage();
    QSize size(1280, 800);
    if (args.size() > 4) {
        const QStringList parts = args[4].split(QLatin1Char('x'));
        if (parts.size() == 2)
            size = QSize(parts[0].toInt(), parts[1].toInt());
    }

    // Nothing of the user's: a temporary documents folder and an in-memory keychain.
    QTemporaryDir documents;
    paths::overrideDocumentsDirectory(documents.path());
    auto runtime = startApp(state->overrides(), false);
    QQuickWindow* window = runtime->window();
    if (!window)
        return 1;
    runtime->theme->setDark(args[2] == QLatin1String("dark"), false);
    window->resize(size);
    settle(300);
    state->script(*runtime);
    settle(900);
    const QImage image = window->grabWindow();
    if (image.isNull() || !image.save(args[3])) {
        std::fprintf(stderr, "kestrune_screenshot: could not write %s\n", qPrintable(args[3]));
        return 1;
    }
    return 0;
}
