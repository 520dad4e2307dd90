#pragma once
// A container over a database on a temporary file, the capacity service of it, and a way to let
// the event loop run until the view models' detached work is done.

#include "core/database/database.h"
#include "core/database/database_provider.h"
#include "features/planning/presentation/capacity_providers.h"
#include "platform/async/task.h"
#include "platform/providers/container.h"
#include "platform/ui/message_bar.h"
#include "support/temp_data_folder.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kestrune::test {

class CapacityFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Queries still queued by detached reloads run before this one, while the temporary
        // data folder exists; then their continuations run.
        async::waitFor(database->selectRaw("SELECT 1"));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QList<TeamMemberEntity> stored(const QString& workspaceId = "w1")
    {
        return async::waitFor(service->getTeamMembers(workspaceId));
    }

    TempDataFolder dataFolder;
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>();
    ProviderContainer container{{databaseProvider.overrideWithValue(database)}};
    std::shared_ptr<CapacityService> service = container.read(capacityServiceProvider);
    std::shared_ptr<ui::MessageBar> messages = container.read(ui::messageBarProvider);
};

}  // namespace kestrune::test
