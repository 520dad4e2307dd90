#pragma once
// The Linux host's duties: let one process at a time run on the data folder, open the main window
// with the App library inside it, keep the window's initial frame, set up the platform services,
// and quit when the last window closes.

#include "app.h"

#include <QIcon>
#include <QSocketNotifier>

#include <functional>
#include <memory>
#include <thread>

namespace kestrune::host {

// The start-up work that needs neither the application object nor the display, each part on a
// thread of its own: the font configuration with the icon font's rule, and the library through
// which the keychain reaches the Secret Service. Made before the application object, it runs
// while the application connects to the display; made later, it only loses that overlap. The
// threads end with it.
class Preparation {
public:
    enum class Keychain { platform, inMemory };

    // With an in-memory keychain there is no platform library to load.
    explicit Preparation(Keychain keychain = Keychain::platform);

    Preparation(const Preparation&) = delete;
    Preparation& operator=(const Preparation&) = delete;

    // Returns once the font configuration is in place; text must not be laid out before.
    void awaitFonts();

private:
    std::jthread fonts_;
    std::jthread keychainBackend_;
};

class SingleInstance;

// While it lives, SIGTERM, SIGINT and SIGHUP (a closed terminal) end the event loop as closing the
// window does, so that the application closes in order (the database's work under way is finished
// first) instead of being cut off wherever it was. Make it after the application object.
class QuitOnSignals {
public:
    QuitOnSignals();
    ~QuitOnSignals();
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

// Starts App in the existing QGuiApplication and sets up the main window and the platform
// services, in that order, once `preparation`'s fonts are in place. Null when the window could
// not be made.
std::unique_ptr<AppRuntime> openMainWindow(Preparation& preparation);

// After the data folder could not be taken (`SingleInstance::Claim::unwritable`): the window says
// why, and its Retry takes the folder once that is mended.
void showFolderProblem(AppRuntime& runtime, SingleInstance& instance);

// Said in a window of its own when another process holds the data folder and does not answer;
// nothing of App is started. Returns when it is closed, with the process's result.
int showAlreadyRunning();

// The platform services App relies on, in this order: secure storage, preferences, the SQLite
// library, URL opening.
void registerPlugins();

// The window icon: the icon theme's, else the copy in the host's resources.
QIcon applicationIcon();
// Gives the application, and so `window`, its icon once `window` has drawn its first frame.
void iconAfterFirstFrame(QQuickWindow* window);

// The program: the application object, the window, the event loop; the loop's result. `opened`, when
// given, is called with the main window once it is open, before the loop runs (the start-up
// benchmark watches for its first frame).
int run(int argc, char** argv, const std::function<void(QQuickWindow*)>& opened = {});

}  // namespace kestrune::host
