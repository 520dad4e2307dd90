// Renders the application in scripted states, light and dark, to PNG files. Run under Xvfb with
// QT_QPA_PLATFORM=xcb (scripts/screenshots.sh does): offscreen rendering has no OpenGL.
//
// Usage: kestrune_screenshot [--renderer=software|opengl] STATE light|dark OUT.png [WIDTHxHEIGHT]
//        kestrune_screenshot [--renderer=software|opengl] --all OUT_DIR [STATE...]
//        kestrune_screenshot --accessibility [STATE...]
//        kestrune_screenshot --list
// Without --renderer the windows are drawn by the renderer the application itself would choose on
// this machine. --all renders every state (or the ones named) in one process, each to
// OUT_DIR/STATE-light.png and OUT_DIR/STATE-dark.png. --accessibility walks every state (or the ones
// named) as a screen reader meets it and lists what it cannot tell (accessibility_audit.h); it
// needs no display (QT_QPA_PLATFORM=offscreen). States are listed in states.cpp.

#include "states.h"

#include "accessibility_audit.h"

#include "app.h"
#include "core/theme/theme.h"
#include "platform/base/paths.h"
#include "platform/ui/fonts.h"
#include "platform/ui/renderer.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScreen>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>
#include <optional>

using namespace kestrune;

using screenshot::settle;

namespace {

int usage()
{
    std::fputs("usage: kestrune_screenshot [--renderer=software|opengl] STATE light|dark OUT.png [WIDTHxHEIGHT]\n"
               "       kestrune_screenshot [--renderer=software|opengl] --all OUT_DIR [STATE...]\n"
               "       kestrune_screenshot --accessibility [STATE...]\n"
               "       kestrune_screenshot --list\nstates:",
               stderr);
    for (const auto& state : screenshot::states())
        std::fprintf(stderr, " %s", qPrintable(state.name));
    std::fputs("\n", stderr);
    return 2;
}

QSGRendererInterface::GraphicsApi graphicsApiOf(ui::Renderer renderer)
{
    return renderer == ui::Renderer::software ? QSGRendererInterface::Software : QSGRendererInterface::OpenGL;
}

// The settled window once two pictures 200 ms apart agree (at most a few tries: a spinner never
// rests), so that a slow machine gets the same picture as a fast one.
QImage steadyPicture(QQuickWindow* window)
{
    QImage last = window->grabWindow();
    for (int attempt = 0; attempt < 4; ++attempt) {
        settle(200);
        QImage next = window->grabWindow();
        if (next == last)
            break;
        last = std::move(next);
    }
    return last;
}

struct Picture {
    bool dark;
    QString path;
};

// Starts the application with the state's fakes in the theme asked for and runs its script until
// the window rests. Null (reported) when the window cannot be made, is drawn by another renderer
// than `renderer` (when one is asked for), or the script fails.
std::unique_ptr<AppRuntime> enter(const screenshot::State& state, QSize size, bool dark,
                                  std::optional<ui::Renderer> renderer)
{
    // The pointer away from the window: what it hovers would differ from one picture to the next.
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
    auto runtime = startApp(state.overrides(), false);
    QQuickWindow* window = runtime->window();
    if (!window) {
        std::fprintf(stderr, "kestrune_screenshot: %s: the window could not be made\n", qPrintable(state.name));
        return nullptr;
    }
    runtime->theme->setDark(dark, false);
    window->resize(size);
    settle(300);
    // Qt falls back to another renderer when the chosen one cannot start; the picture would lie.
    if (renderer && window->rendererInterface()->graphicsApi() != graphicsApiOf(*renderer)) {
        std::fprintf(stderr, "kestrune_screenshot: %s: not drawn by the %s renderer\n", qPrintable(state.name),
                     qPrintable(ui::rendererName(*renderer)));
        return nullptr;
    }
    try {
        state.script(*runtime);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestrune_screenshot: %s: %s\n", qPrintable(state.name), error.what());
        return nullptr;
    }
    screenshot::untilSettled(*runtime);
    return runtime;
}

// Renders the state and takes the pictures in turn, switching the theme as the system's appearance
// would. The application is closed again before it returns.
bool render(const screenshot::State& state, ui::Renderer renderer, QSize size, const std::vector<Picture>& pictures)
{
    // Nothing of the user's: a temporary data folder and an in-memory keychain.
    QTemporaryDir dataFolder;
    paths::overrideDataDirectory(dataFolder.path());
    auto runtime = enter(state, size, pictures.front().dark, renderer);
    if (!runtime)
        return false;
    bool saved = true;
    for (const Picture& picture : pictures) {
        const bool changed = picture.dark != runtime->theme->isDark();
        if (changed)
            runtime->theme->setDark(picture.dark, false);
        if (state.beforePicture)
            state.beforePicture(*runtime);
        // The window settled when it was entered; a theme switch or a step before the picture
        // changes it again.
        if (changed || state.beforePicture)
            screenshot::untilSettled(*runtime);
        const QImage image = steadyPicture(runtime->window());
        if (image.isNull() || !image.save(picture.path)) {
            std::fprintf(stderr, "kestrune_screenshot: could not write %s\n", qPrintable(picture.path));
            saved = false;
            continue;
        }
        std::printf("%s\n", qPrintable(picture.path));
        std::fflush(stdout);
    }
    return saved;
}

// The states named in `names` (all of them when empty); false for an unknown name.
bool choose(const QStringList& names, std::vector<const screenshot::State*>& chosen)
{
    if (names.isEmpty()) {
        for (const auto& state : screenshot::states())
            chosen.push_back(&state);
    }
    for (const QString& name : names) {
        const screenshot::State* state = screenshot::find(name);
        if (!state)
            return false;
        chosen.push_back(state);
    }
    return true;
}

// Walks each chosen state's window as a screen reader meets it (accessibility_audit.h): one line
// "STATE | offence" for each offence, then "walked STATE". 1 when any state has an offence or
// could not be entered.
int auditAll(const QStringList& names)
{
    std::vector<const screenshot::State*> chosen;
    if (!choose(names, chosen))
        return usage();
    bool clean = true;
    for (const screenshot::State* state : chosen) {
        QTemporaryDir dataFolder;
        paths::overrideDataDirectory(dataFolder.path());
        auto runtime = enter(*state, state->size, false, std::nullopt);
        if (!runtime) {
            clean = false;
            continue;
        }
        for (const accessibility::Offence& offence : accessibility::audit(runtime->window())) {
            std::printf("%s | %s\n", qPrintable(state->name), qPrintable(accessibility::describe(offence)));
            clean = false;
        }
        std::printf("walked %s\n", qPrintable(state->name));
        std::fflush(stdout);
    }
    return clean ? 0 : 1;
}

// Every state named in `names` (all of them when empty), light then dark, into `directory`.
int renderAll(ui::Renderer renderer, const QString& directory, const QStringList& names)
{
    std::vector<const screenshot::State*> chosen;
    if (!choose(names, chosen))
        return usage();
    if (!QDir().mkpath(directory)) {
        std::fprintf(stderr, "kestrune_screenshot: could not make %s\n", qPrintable(directory));
        return 1;
    }
    const QDir out(directory);
    bool allSaved = true;
    for (const screenshot::State* state : chosen) {
        const QString stem = out.filePath(state->name);
        allSaved &= render(*state, renderer, state->size,
                           {{false, stem + QStringLiteral("-light.png")}, {true, stem + QStringLiteral("-dark.png")}});
    }
    return allSaved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    // The icon font's file and the renderer are chosen before the application object, as the host
    // does.
    ui::preferInstalledIconFontFile();
    ui::Renderer renderer = ui::hostRenderer();
    if (!args.isEmpty() && args.front().startsWith(QLatin1String("--renderer="))) {
        const std::optional<ui::Renderer> named = ui::rendererNamed(args.takeFirst().section(QLatin1Char('='), 1));
        if (!named)
            return usage();
        renderer = *named;
        ui::useRenderer(renderer);
    } else {
        ui::chooseRenderer();
    }

    if (args.value(0) == QLatin1String("--list")) {
        for (const auto& state : screenshot::states())
            std::printf("%s\n", qPrintable(state.name));
        return 0;
    }
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Kestrune"));
    if (args.value(0) == QLatin1String("--all") && args.size() >= 2)
        return renderAll(renderer, args[1], args.mid(2));
    if (args.value(0) == QLatin1String("--accessibility"))
        return auditAll(args.mid(1));

    if (args.size() < 3 || (args[1] != QLatin1String("light") && args[1] != QLatin1String("dark")))
        return usage();
    const screenshot::State* state = screenshot::find(args[0]);
    if (!state)
        return usage();
    QSize size = state->size;
    if (args.size() > 3) {
        const QStringList parts = args[3].split(QLatin1Char('x'));
        if (parts.size() == 2)
            size = QSize(parts[0].toInt(), parts[1].toInt());
    }
    return render(*state, renderer, size, {{args[1] == QLatin1String("dark"), args[2]}}) ? 0 : 1;
}
