#pragma once
// The window's cover while the database file cannot be used: what is wrong with which file in
// plain words, and the two ways on, trying again and moving the file aside to start afresh (only
// where that can help). It follows the database's problem and hides as soon as there is none.
// Before that, it says when the data folder itself cannot be written (the host could not take it),
// with trying again and quitting as the ways on.

#include "core/database/database_problem.h"
#include "platform/async/stream.h"
#include "platform/providers/container.h"
#include "platform/ui/engine_singleton.h"
#include "platform/ui/property_notifier.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace kestrune {

class AppDatabase;

class DatabaseProblemViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    Q_PROPERTY(bool canMoveAside READ canMoveAside NOTIFY changed)
    Q_PROPERTY(bool canQuit READ canQuit NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    // Takes the data folder again: nothing once it is taken, else why it still cannot be; throws
    // with the reason when it could not try.
    using FolderRetry = std::function<std::optional<DatabaseProblem>()>;

    // Follows the database of `container`; shows nothing when the container has none.
    explicit DatabaseProblemViewModel(ProviderContainer& container, QObject* parent = nullptr);
    ~DatabaseProblemViewModel() override;
    static DatabaseProblemViewModel* create(QQmlEngine* engine, QJSEngine* js)
    {
        return ui::EngineSingleton<DatabaseProblemViewModel>::create(engine, js);
    }

    bool shown() const { return folderProblem_ || problem_; }
    QString title() const;
    QString message() const;
    // The failure's own words, under the message.
    QString detail() const;
    bool canMoveAside() const;
    bool canQuit() const { return folderProblem_.has_value(); }
    // An attempt runs: both ways are disabled.
    bool busy() const { return busy_; }
    // Why the last attempt failed ("Error: " and its reason); cleared by the next one.
    QString errorText() const { return errorText_; }

    // The data folder cannot be written: said before any problem of the file's, until a retry
    // (`retry`) takes the folder.
    void showFolderProblem(DatabaseProblem problem, FolderRetry retry);

    // Takes the data folder again when it could not be, then opens the file again.
    Q_INVOKABLE void retry();
    // Renames the file (kept beside it) and starts a new, empty one; the message bar says where
    // the old one went.
    Q_INVOKABLE void moveAside();
    // Ends the application, as closing its window does.
    Q_INVOKABLE void quit();

    // The attempts themselves, for tests.
    QCoro::Task<> retryNow();
    QCoro::Task<> moveAsideNow();

signals:
    void changed();

private:
    // Runs one attempt; afterwards the values that failed while the file could not be used load
    // again.
    QCoro::Task<> attempt(bool moving);
    void show(const std::optional<DatabaseProblem>& problem);
    // The folder's problem before the file's.
    const std::optional<DatabaseProblem>& current() const { return folderProblem_ ? folderProblem_ : problem_; }
    // Takes the folder when it could not be taken; false (the reason in errorText) when it still cannot be.
    bool takeFolder();

    ProviderContainer& container_;
    std::shared_ptr<AppDatabase> database_;
    std::optional<DatabaseProblem> problem_;
    std::optional<DatabaseProblem> folderProblem_;
    FolderRetry folderRetry_;
    bool busy_ = false;
    QString errorText_;
    Subscription subscription_;
    ui::PropertyNotifier notifier_{this};
};

}  // namespace kestrune
