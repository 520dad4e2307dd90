/*
 * Each test begins signed in to GitHub with a workspace selected, then builds up the Productboard
 * side as far as it needs: connect() stores the token, serveLists() queues the answers of one
 * load, storeLink() plays an earlier push. These steps come before open(), because the view model
 * starts loading when it is built and open() waits for that load to end. The fake server then
 * answers the pushes and records their requests, which the tests read back through creations().
 * After the test the captured log is searched for the token.
 */
#pragma once
// The push dialog against the application's providers: Productboard played by a loopback fake
// server beside the GitHub one, one workspace selected and connected, and small milestones.

#include "features/productboard/data/productboard_sync_service.h"
#include "features/productboard/presentation/push_to_productboard_view_model.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "support/milestone_builders.h"
#include "support/screen/screen_container.h"

#include <gtest/gtest.h>

#include <memory>

namespace kestrune::test {

using Json = nlohmann::ordered_json;

inline const QString kDialogPbToken = QStringLiteral("pb_DialogSecretToken0123456789");

// The state matters to the form: with the statuses of serveLists(), a first milestone left at
// active preselects "In progress" (s2), a completed one "Done" (s3).
inline MilestoneEntity dialogMilestone(const QString& id, const QString& title,
                                       MilestoneState state = MilestoneState::active)
{
    return milestoneWith({.id = id, .title = title, .state = state});
}

// SetUp stores no Productboard configuration, so a test that leaves out connect() sees the refusal
// of an unconnected workspace.
class PushDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.signedInAs(QStringLiteral("ghp_DialogToken"));
        workspace = async::waitFor(app.container().read(workspaceRepositoryProvider)->createWorkspace("Platform"));
        app.container().notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>(workspace->id()));
        // The dialog reads the selection as the screens have it: after the list has arrived.
        ASSERT_TRUE(app.until([&] { return app.container().read(selectedWorkspaceProvider).has_value(); }));
    }
    void TearDown() override { EXPECT_NO_SECRET_IN_LOG(app.capture, kDialogPbToken); }

    std::shared_ptr<ProductboardSyncService> service() { return app.container().read(productboardSyncServiceProvider); }
    void connect() { async::waitFor(service()->saveConfig(kDialogPbToken, workspace->id())); }
    // Two roots, one with a child, and the three kinds of status and one other.
    void serveLists()
    {
        // Zeta comes before Alpha so that sorting shows. Orphan names a parent that is not listed,
        // and the tree leaves it out: four features make three rows. A load uses up the queued
        // answers, so a test that opens a second dialog calls serveLists() again.
        productboard.enqueue(
            "/features",
            FakeResponse::json(
                200, Json{{"data", Json::array({
                                       {{"id", "f2"}, {"name", "Zeta"}},
                                       {{"id", "f1"}, {"name", "Alpha"}},
                                       {{"id", "f3"}, {"name", "Child"}, {"parent", {{"feature", {{"id", "f1"}}}}}},
                                       {{"id", "f9"}, {"name", "Orphan"}, {"parent", {{"feature", {{"id", "gone"}}}}}},
                                   })}}));
        productboard.enqueue("/feature-statuses",
                             FakeResponse::json(200, Json{{"data", Json::array({
                                                                       {{"id", "s0"}, {"name", "New idea"}},
                                                                       {{"id", "s1"}, {"name", "Planned"}},
                                                                       {{"id", "s2"}, {"name", "In progress"}},
                                                                       {{"id", "s3"}, {"name", "Done"}},
                                                                   })}}));
    }
    // The ids derive from the milestone's: "m1" gives the sub-feature "sf-m1", so a later push of
    // it goes to /features/sf-m1. A null featureName stands for a link that knows its parent by id
    // alone.
    void storeLink(const QString& milestoneId, const QString& featureId, std::optional<QString> featureName)
    {
        ProductboardMilestoneLinksCompanion row{.id = QStringLiteral("link-") + milestoneId,
                                                .milestoneId = milestoneId,
                                                .pbSubFeatureId = QStringLiteral("sf-") + milestoneId,
                                                .pbFeatureId = featureId,
                                                .pbFeatureName = std::move(featureName),
                                                .lastSyncedAt = qint64(0),
                                                .syncStatus = QStringLiteral("synced")};
        async::waitFor(app.database->upsertProductboardLink(std::move(row)));
    }
    // Loading may end in the form or in an error; the caller checks which. EXPECT is used because
    // gtest's ASSERT needs a function returning void. A test that holds back the lists must build
    // the view model itself, or this wait would run out.
    std::unique_ptr<PushToProductboardViewModel> open(QList<MilestoneEntity> milestones)
    {
        auto vm = std::make_unique<PushToProductboardViewModel>(app.container(), std::move(milestones));
        EXPECT_TRUE(app.until([&] { return !vm->loading(); }));
        return vm;
    }
    static FakeResponse created(const char* id)
    {
        return FakeResponse::json(201, Json{{"data", {{"id", id}, {"name", "Sub"}}}});
    }
    // The JSON bodies of the sub-feature creations, in order.
    std::vector<Json> creations() const
    {
        std::vector<Json> bodies;
        // The feature list is read from the same path, so the method tells a creation from a
        // listing; updates go to /features/ followed by the sub-feature's id.
        for (const RecordedRequest& request : productboard.requests())
            if (request.method == "POST" && request.path == "/features")
                bodies.push_back(request.json());
        return bodies;
    }

    // Declared before app, whose override reads baseUrl() while it is constructed. Members are
    // destroyed in reverse order, so the server also outlives the container that talks to it.
    FakeHttpServer productboard;
    ScreenContainer app{{productboardApiRootProvider.overrideWithValue(productboard.baseUrl())}};
    std::optional<WorkspaceEntity> workspace;
};

}  // namespace kestrune::test
