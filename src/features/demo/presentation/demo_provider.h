#pragma once
// The demo mode as the screens see it: whether the demo workspace exists, whether a generation
// runs and why the last one failed (DemoState through demoProvider), the action that generates the
// demo data, and the test by which other parts recognise the demo workspace.

#include "core/database/database.h"
#include "platform/base/value.h"
#include "platform/providers/providers.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace kestrune {

// A plain immutable state; every new state is published, equal or not.
class DemoState {
public:
    // What a copy changes. A flag left out keeps its value; `error` is the new error, and a copy
    // that gives none clears it.
    struct Changes {
        Value<bool> isLoading{};
        Value<bool> hasDemoData{};
        std::optional<QString> error{};
    };

    DemoState() = default;
    DemoState(bool isLoading, bool hasDemoData, std::optional<QString> error)
        : isLoading_(isLoading), hasDemoData_(hasDemoData), error_(std::move(error))
    {
    }

    bool isLoading() const { return isLoading_; }
    bool hasDemoData() const { return hasDemoData_; }
    const std::optional<QString>& error() const { return error_; }

    DemoState copyWith(Changes changes) const;

private:
    bool isLoading_ = false;
    bool hasDemoData_ = false;
    std::optional<QString> error_;
};

class DemoNotifier : public Notifier<DemoState> {
public:
    // Takes the database it watches, starts the check for stored demo data without waiting for it,
    // and begins at the initial state (not loading, no demo data, no error).
    DemoState build(Ref& ref) override;

    // Generates the demo data; never fails. The state shows loading, then either the demo data or
    // "Failed to generate demo data: " and the failure's text. A call made while a generation runs
    // waits for that generation instead of starting a second one beside it.
    QCoro::Task<> generateDemoData();

private:
    QCoro::Task<> _checkDemoData(std::shared_ptr<AppDatabase> database, quint64 build);

    std::shared_ptr<AppDatabase> database_;
    // Counts builds, so that a check started for an earlier database does not report on it.
    quint64 build_ = 0;
};

extern const NotifierProvider<DemoNotifier> demoProvider;

// True exactly for the demo workspace's id; an absent id is not the demo workspace.
bool isDemoWorkspace(const std::optional<QString>& workspaceId);

}  // namespace kestrune
