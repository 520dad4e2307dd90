#pragma once
// One running Kestrune per data folder: two processes on one database would each show only their
// own writes. The first start holds a lock file in the folder and answers later starts, which ask
// it to bring its window to the front and end. A lock left by a process that was killed does not
// count (its process is gone), and a start while the last one is still closing (its window gone,
// its database still being closed) waits for it to end instead. A folder in which the lock file
// cannot be made at all (read-only, or its disk full) is no other process's: that is said as the
// folder's problem.

#include "core/database/database_problem.h"

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>

#include <chrono>

namespace kestrune::host {

class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        first,           // this process runs Kestrune on the folder
        handedOver,      // the running one shows its window; this process ends
        alreadyRunning,  // another one holds the folder and does not answer
        unwritable,      // the lock file cannot be made there: folderProblem() says why
    };

    // `dataFolder` must exist; the socket the instances talk over lies in `socketFolder` (the
    // user's runtime folder).
    SingleInstance(const QString& dataFolder, const QString& socketFolder);
    ~SingleInstance() override;

    // Takes the folder, or hands over to the process that has it. A process that holds it without
    // answering (it is closing) is waited for up to `wait`. Blocks; made before the window.
    Claim claim(std::chrono::milliseconds wait);
    // After `unwritable`: what keeps anything from being written in the folder.
    const DatabaseProblem& folderProblem() const { return folderProblem_; }

    // After `first`: later starts bring `window` to the front.
    void showOnLaterStarts(QWindow* window);
    // Later starts are no longer answered (the window has closed and the process is ending): they
    // wait for the lock instead. The lock itself is held until this object goes.
    void stopAnswering();

    QString lockPath() const { return lock_.fileName(); }
    QString socketPath() const { return socketPath_; }

signals:
    // A later start asked for the window.
    void shownForLaterStart();

private:
    bool askRunningToShow(std::chrono::milliseconds timeout) const;
    Claim unwritable();
    void listen();
    void answer();

    QString folder_;
    QLockFile lock_;
    DatabaseProblem folderProblem_;
    QString socketPath_;
    QLocalServer server_;
    QPointer<QWindow> window_;
};

}  // namespace kestrune::host
