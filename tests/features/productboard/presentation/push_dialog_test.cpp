// The push dialog's view model: what loading shows or refuses (demo mode sends nothing; a keyring
// problem with Try again), the feature tree and the status colours, the default parent and initial
// status, the push rules, the results and their summary, and the results kept when a later push
// raises, with a retry that sees the links made meanwhile.
#include "push_dialog_fixture.h"

#include "core/auth/auth_provider.h"
#include "core/auth/token_storage.h"
#include "core/network/github_sign_in.h"
#include "support/model_changes.h"

#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;

namespace kestrune {

// The view model's private steps, for the tests: a push awaited to its end, and the rules behind
// what the form shows.
class PushToProductboardViewModelTestAccess {
public:
    // Returns the task itself, so a test can wait for the whole push, where the public push()
    // starts it and returns at once.
    static QCoro::Task<> push(PushToProductboardViewModel& vm) { return vm._push(); }
    static bool hasNewPushes(const PushToProductboardViewModel& vm) { return vm._hasNewPushes(); }
    static std::optional<ProductboardStatus> defaultStatus(MilestoneState state,
                                                           const QList<ProductboardStatus>& statuses)
    {
        return PushToProductboardViewModel::_getDefaultStatus(state, statuses);
    }
};

}  // namespace kestrune

namespace {

using PushAccess = PushToProductboardViewModelTestAccess;

// The values of the role named `key` in every row.
QStringList names(const QAbstractItemModel* model, const char* key = "name")
{
    // The key must be one of the model's role names: for an unknown one QHash::key gives 0, which
    // is Qt::DisplayRole.
    return column(*model, model->roleNames().key(key));
}

// A row as its roles name it.
QVariantMap rowAt(const QAbstractItemModel* model, int row)
{
    // A name the model lacks is simply absent from the map and reads as an invalid QVariant:
    // false, 0 or an empty string.
    QVariantMap values;
    const QHash<int, QByteArray> roles = model->roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        values.insert(QString::fromLatin1(it.value()), model->index(row, 0).data(it.key()));
    return values;
}

ProductboardStatus status(const char* id, const char* name)
{
    return ProductboardStatus({.id = QString::fromUtf8(id), .name = QString::fromUtf8(name)});
}

// The refusals are taken in the order in which loading meets them: first the selection, then the
// configuration, then the answers of Productboard.
TEST_F(PushDialogTest, LoadingRefusesWithoutASelectionOrAConnectionAndShowsAFailedList)
{
    app.container().notifier(selectedWorkspaceIdProvider)->set(std::nullopt);
    // The selected workspace follows the selected id with a delay, so the dialog is opened once
    // the change has come through.
    ASSERT_TRUE(app.until([&] { return !app.container().read(selectedWorkspaceProvider).has_value(); }));
    {
        auto vm = open({dialogMilestone("m1", "Launch")});
        EXPECT_EQ(vm->body(), PushToProductboardViewModel::Body::Error);
        EXPECT_EQ(vm->errorText(), "No workspace selected");
    }
    app.container().notifier(selectedWorkspaceIdProvider)->set(std::optional<QString>(workspace->id()));
    ASSERT_TRUE(app.until([&] { return app.container().read(selectedWorkspaceProvider).has_value(); }));
    {
        auto vm = open({dialogMilestone("m1", "Launch")});
        EXPECT_EQ(vm->body(), PushToProductboardViewModel::Body::Error);
        EXPECT_EQ(vm->errorText(), "Productboard not configured. Go to Settings to set up the integration.");
        EXPECT_EQ(vm->closeLabel(), "Cancel");
        EXPECT_FALSE(vm->showPushButton());
    }
    connect();
    // The statuses are answered well, so the failed feature list alone is enough to refuse the
    // form. The user reads a short sentence, while the exception's own text goes to the details.
    productboard.enqueue("/features", FakeResponse::json(500, Json{{"message", "boom"}}));
    productboard.enqueue("/feature-statuses", FakeResponse::json(200, Json{{"data", Json::array()}}));
    auto vm = open({dialogMilestone("m1", "Launch")});
    EXPECT_EQ(vm->body(), PushToProductboardViewModel::Body::Error);
    EXPECT_EQ(vm->errorText(), "Productboard had a server error (500). Try again later.");
    EXPECT_TRUE(vm->errorDetails().startsWith("ProductboardApiException: Failed to fetch features: 500"))
        << vm->errorDetails().toStdString();
    // A lower bound: a request sent more than once does not fail the test.
    EXPECT_TRUE(productboard.requests().size() >= 2u);

    // Productboard out of reach.
    productboard.stopListening();
    // The address stays the same but nobody answers there, so the error is one of connection and
    // carries no HTTP status.
    auto unreachable = open({dialogMilestone("m1", "Launch")});
    EXPECT_EQ(unreachable->body(), PushToProductboardViewModel::Body::Error);
    EXPECT_EQ(unreachable->errorText(), "Productboard could not be reached. Check the connection, then retry.");
    EXPECT_TRUE(unreachable->errorDetails().startsWith("HttpError [connection]: GET "))
        << unreachable->errorDetails().toStdString();
}

// The demo's milestones are invented: with a Productboard token stored in the demo, the dialog
// says that pushing needs a GitHub sign-in, and nothing at all reaches Productboard, also when the
// service is asked directly.
TEST_F(PushDialogTest, InDemoModeNothingIsSentToProductboard)
{
    // Connecting before the demo sign-in rules out the missing configuration as the reason for the
    // refusal.
    connect();
    async::waitFor(app.container().notifier(authStateProvider)->signInAsDemo());
    // Answers are ready, so a request that did go out would be met normally and show up in the
    // record checked at the end.
    serveLists();
    auto vm = open({dialogMilestone("m1", "M1: Fish Database Foundation", MilestoneState::completed)});
    EXPECT_EQ(vm->body(), PushToProductboardViewModel::Body::Error);
    EXPECT_TRUE(vm->signInNotice()->shown());
    // The body is Error, yet the text is empty: the sign-in notice takes its place.
    EXPECT_EQ(vm->errorText(), "");
    EXPECT_FALSE(vm->showPushButton());

    // Asked directly, a push reports the refusal as a failed SyncResult, its text prefixed with
    // "Exception: ", whereas reading the features and testing the connection throw it.
    const SyncResult result = async::waitFor(service()->pushMilestone(
        dialogMilestone("m1", "M1"), "f1", QStringLiteral("Alpha"), std::nullopt, std::nullopt, workspace->id()));
    EXPECT_FALSE(result.success());
    EXPECT_EQ(result.error(), QStringLiteral("Exception: ") + QString::fromLatin1(GitHubSignInRequired::text));
    EXPECT_THROW(async::waitFor(service()->getFeatures(workspace->id())), GitHubSignInRequired);
    EXPECT_THROW(async::waitFor(service()->testConnection(workspace->id())), GitHubSignInRequired);
    // The record was not cleared since the test began, so this covers the dialog and the direct
    // calls alike.
    EXPECT_TRUE(productboard.requests().empty());
    EXPECT_TRUE(async::waitFor(app.database->getProductboardLinkByMilestone("m1")) == std::nullopt);
}

// A keyring that is locked or out of reach is said as the sign-in page says it, never by the key
// the token is kept under, with Try again, which asks the keyring to unlock and loads again.
TEST_F(PushDialogTest, AKeyringProblemIsSaidAsOnTheSignInPageWithTryAgain)
{
    // The token is saved while the keyring still works; the conditions set below then affect its
    // reading.
    connect();
    const struct {
        MemorySecureStore::Condition condition;
        const char* text;
    } cases[] = {
        {MemorySecureStore::Condition::locked, "Your keyring is locked. Unlock it, then try again."},
        {MemorySecureStore::Condition::unreachable,
         "The keyring could not be reached. Make sure it is running, then try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        app.store->setCondition(c.condition);
        auto vm = open({dialogMilestone("m1", "Launch")});
        EXPECT_EQ(vm->body(), PushToProductboardViewModel::Body::Error);
        EXPECT_EQ(vm->errorText(), c.text);
        // The details stay empty here, unlike after a failed request, so no technical text can
        // carry the name of the stored key.
        EXPECT_EQ(vm->errorDetails(), QString());
        EXPECT_TRUE(vm->canRetry());
        EXPECT_TRUE(productboard.requests().empty());
    }

    // Locked, then unlocked by the prompt that Try again lets appear.
    app.store->setCondition(MemorySecureStore::Condition::locked);
    auto vm = open({dialogMilestone("m1", "Launch")});
    // Queued after the dialog has failed to load, these answers are for the retry.
    serveLists();
    // Counted from here, so that unlock calls made before the retry do not matter.
    const int unlocks = app.store->unlockCalls();
    vm->retry();
    // Not loading is also true of the error the dialog is showing now, so the form is waited for
    // as well.
    ASSERT_TRUE(app.until([&] { return !vm->loading() && vm->body() == PushToProductboardViewModel::Body::Form; }));
    EXPECT_EQ(app.store->unlockCalls(), unlocks + 1);
    EXPECT_EQ(vm->featureItems()->rowCount(), 3);
    EXPECT_FALSE(vm->canRetry());
    EXPECT_EQ(vm->errorText(), "");
}

TEST_F(PushDialogTest, TheFeatureTreeTheStatusColoursAndTheFirstMilestonesDefaultStatus)
{
    connect();
    serveLists();
    // The first milestone is completed: "Done" is preselected for every new milestone.
    auto vm = open({dialogMilestone("m1", "Shipped", MilestoneState::completed), dialogMilestone("m2", "Next")});
    ASSERT_EQ(vm->body(), PushToProductboardViewModel::Body::Form);
    // Roots are sorted by name and a child follows its parent: the server's Zeta, Alpha, Child
    // becomes Alpha, Child, Zeta.
    EXPECT_EQ(names(vm->featureItems()), (QStringList{"Alpha", "Child", "Zeta"}));
    const QVariantMap child = rowAt(vm->featureItems(), 1);
    EXPECT_EQ(child.value("depth").toInt(), 1);
    EXPECT_FALSE(child.value("isRoot").toBool());
    EXPECT_EQ(child.value("parentText").toString(), "in Alpha");
    EXPECT_EQ(rowAt(vm->featureItems(), 0).value("parentText").toString(), "");

    // Neither milestone has a link to take a parent from, so the choice is left to the user, and
    // the milestones and the push button wait for it.
    EXPECT_FALSE(vm->parentFeatureId().has_value());
    EXPECT_FALSE(vm->showMilestones());
    EXPECT_FALSE(vm->showPushButton());
    ASSERT_TRUE(vm->initialStatus().has_value());
    EXPECT_EQ(vm->initialStatus()->id(), "s3");
    EXPECT_TRUE(vm->showInitialStatus());
    // The colours go by the status names, in the server's order: "New idea" matches none of the
    // known kinds and is grey, "Planned" orange, "In progress" blue and "Done" green.
    EXPECT_EQ(names(vm->statusItems(), "color"), (QStringList{"#9e9e9e", "#ff9800", "#2196f3", "#4caf50"}));

    // The index is a row of the sorted tree, not a place in the server's list: row 1 is Child
    // (f3). A feature that has a parent itself can be chosen too.
    vm->selectParentFeature(1);
    EXPECT_EQ(vm->parentFeatureId(), "f3");
    EXPECT_EQ(vm->parentFeatureName(), "Child");
    EXPECT_TRUE(vm->showMilestones());
    EXPECT_EQ(vm->pushLabel(), "Push 2 Milestones");
    EXPECT_EQ(names(vm->milestoneRows(), "actionText"), (QStringList{"Create new", "Create new"}));
}

// The rule is a static function of the state and the list, so it needs neither the fixture nor a
// view model.
TEST(PushDialogStatus, TheDefaultStatusFollowsTheMilestonesState)
{
    // These names differ from those of serveLists() except for "Planned": a kind is recognised by
    // more than one wording. "Candidate" below counts as planned, "Backlog" as none of the kinds.
    const QList<ProductboardStatus> all{status("s1", "Planned"), status("s2", "In development"),
                                        status("s3", "Shipped")};
    const QList<ProductboardStatus> plannedOnly{status("s1", "Candidate")};
    const QList<ProductboardStatus> none{status("s0", "Backlog")};
    struct Case {
        MilestoneState state;
        QList<ProductboardStatus> statuses;
        std::optional<QString> expected;
    };
    // An active milestone takes s2 although the planned s1 stands first in the list. Without a
    // status in progress, an open milestone falls back to a planned one, as atRisk does with
    // "Candidate". A completed one has no such fallback and gets no status.
    const Case cases[] = {
        {MilestoneState::completed, all, QString("s3")}, {MilestoneState::completed, plannedOnly, std::nullopt},
        {MilestoneState::active, all, QString("s2")},    {MilestoneState::atRisk, plannedOnly, QString("s1")},
        {MilestoneState::active, none, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<ProductboardStatus> chosen = PushAccess::defaultStatus(c.state, c.statuses);
        // Ids are compared as optionals, so a case that expects no status fails when one is
        // chosen, and the other way round.
        EXPECT_EQ(chosen ? std::optional<QString>(chosen->id()) : std::nullopt, c.expected)
            << c.state.toString().toStdString();
    }
}

// The link belongs to the second milestone, so the parent is not looked for in the first one
// alone.
TEST_F(PushDialogTest, ALinkedMilestonePreselectsItsParentAndLeavesTheStatusUnset)
{
    connect();
    serveLists();
    storeLink("m2", "f3", "Child");
    auto vm = open({dialogMilestone("m1", "New one"), dialogMilestone("m2", "Pushed before")});
    EXPECT_EQ(vm->parentFeatureId(), "f3");
    EXPECT_EQ(vm->parentIndex(), 1);
    // With a linked milestone among those opened, no status is preselected, even though m1 is new.
    // The field is still shown, because m1 could be given one.
    EXPECT_FALSE(vm->initialStatus().has_value());
    EXPECT_EQ(names(vm->milestoneRows(), "actionText"), (QStringList{"Create new", "Update existing"}));
    EXPECT_TRUE(vm->showInitialStatus());
    // A tick changes its row in place: the list keeps its rows and their focus.
    ModelChanges milestoneChanges(*vm->milestoneRows());
    vm->setMilestoneTicked(0, false);
    // A single change of the single role, with no reset or removal that would cost the row its
    // focus.
    EXPECT_EQ(milestoneChanges.take(), (QStringList{"change 0 ticked"}));
    // With m1 unticked, the milestone left to push is linked already. An initial status would
    // apply to nothing, so its field goes, and the label counts the ticked milestones.
    EXPECT_FALSE(PushAccess::hasNewPushes(*vm));
    EXPECT_FALSE(vm->showInitialStatus());
    EXPECT_EQ(vm->pushLabel(), "Push 1 Milestone");

    // A parent from a link that the listing no longer holds is still named and used.
    serveLists();
    // The id is not among the features of serveLists(), so there is no row to select (-1). The
    // name comes from the link, and the push button depends on the parent's id, not on the index.
    storeLink("m3", "gone-feature", "Old Parent");
    auto other = open({dialogMilestone("m3", "Old")});
    EXPECT_EQ(other->parentIndex(), -1);
    EXPECT_EQ(other->parentText(), "Old Parent");
    EXPECT_TRUE(other->showPushButton());
}

TEST_F(PushDialogTest, ALinkedParentWithoutANameIsNamedOnceReadAndNeverByItsId)
{
    connect();
    // A link the planning sync made from the markers: the parent's id only, and not listed.
    storeLink("m4", "9a1b2c3d-parent", std::nullopt);
    serveLists();
    // Holding the answer makes the time before the name is known visible: without it "Loading…"
    // could be gone before the check.
    productboard.hold("/features/9a1b2c3d-parent");
    productboard.enqueue("/features/9a1b2c3d-parent",
                         FakeResponse::json(200, Json{{"data", {{"id", "9a1b2c3d-parent"}, {"name", "Growth"}}}}));
    // open() returns although the parent's request is still held, so the form does not wait for
    // the name.
    auto vm = open({dialogMilestone("m4", "Linked")});
    EXPECT_EQ(vm->parentIndex(), -1);
    EXPECT_EQ(vm->parentText(), "Loading…");
    productboard.release("/features/9a1b2c3d-parent");
    ASSERT_TRUE(app.until([&] { return vm->parentText() == "Growth"; }));
    EXPECT_EQ(vm->parentFeatureName(), "Growth");

    // When Productboard cannot say, it is still not named by its id.
    serveLists();
    // The second dialog asks again, since the name the first one read is not taken over; a 404
    // this time leaves the parent without a name.
    productboard.enqueue("/features/9a1b2c3d-parent", FakeResponse::json(404, Json{{"errors", Json::array()}}));
    auto unnamed = open({dialogMilestone("m4", "Linked")});
    ASSERT_TRUE(app.until([&] { return unnamed->parentText() != "Loading…"; }));
    EXPECT_EQ(unnamed->parentText(), "Unknown feature");
    // The id is kept for the push even when the text shown says the feature is unknown.
    EXPECT_EQ(unnamed->parentFeatureId(), "9a1b2c3d-parent");
    EXPECT_TRUE(app.capture.anyContains("[Productboard] The parent feature could not be named: "));
}

TEST_F(PushDialogTest, AMilestoneWithoutATitleGoesByItsIssueNumber)
{
    connect();
    serveLists();
    // A title of blanks and line breaks counts as none. The helper sets no issue number, so it is
    // added here.
    MilestoneEntity untitled = dialogMilestone("m5", " \n").copyWith({.issueNumber = 42});
    auto vm = open({untitled});
    EXPECT_EQ(names(vm->milestoneRows(), "title"), (QStringList{"#42"}));
    vm->selectParentFeature(0);
    productboard.enqueue("/features", created("sf5"));
    // The result row must name the milestone as the form did, so the push is carried through to
    // its results.
    async::waitFor(PushAccess::push(*vm));
    EXPECT_EQ(names(vm->resultRows(), "title"), (QStringList{"#42"}));
}

TEST_F(PushDialogTest, APushNeedsAParentAndAtLeastOneMilestone)
{
    connect();
    serveLists();
    auto vm = open({dialogMilestone("m1", "One"), dialogMilestone("m2", "Two")});
    // Both milestones are ticked at first, so what is refused here is the missing parent.
    async::waitFor(PushAccess::push(*vm));
    EXPECT_EQ(vm->errorText(), "Please select a parent feature");

    vm->selectParentFeature(0);
    vm->setMilestoneTicked(0, false);
    vm->setMilestoneTicked(1, false);
    // The button depends on the chosen parent and stays when no milestone is ticked; the press is
    // then answered with a message. Zero takes the plural.
    EXPECT_TRUE(vm->showPushButton());
    EXPECT_EQ(vm->pushLabel(), "Push 0 Milestones");
    // Forgets the requests made by loading, so that an empty record below means that the refused
    // push sent none.
    productboard.clearRequests();
    async::waitFor(PushAccess::push(*vm));
    EXPECT_EQ(vm->errorText(), "Please select at least one milestone");
    // A broken rule is reported within the form; it does not replace it as a failed load does.
    EXPECT_EQ(vm->body(), PushToProductboardViewModel::Body::Form);
    EXPECT_TRUE(productboard.requests().empty());
}

TEST_F(PushDialogTest, OneSucceededOneFailedAndTheSingularSummary)
{
    connect();
    serveLists();
    auto vm = open({dialogMilestone("m1", "One"), dialogMilestone("m2", "Two")});
    vm->selectParentFeature(0);
    // Both creations go to the same path and take their answers in the order queued. The
    // milestones are pushed in their own order, so One gets sf1 and Two the 500.
    productboard.enqueue("/features", created("sf1"));
    productboard.enqueue("/features", FakeResponse::json(500, Json{{"message", "boom"}}));
    async::waitFor(PushAccess::push(*vm));
    EXPECT_FALSE(vm->pushing());
    ASSERT_EQ(vm->body(), PushToProductboardViewModel::Body::Results);
    EXPECT_EQ(vm->resultsSummary(), "1 succeeded, 1 failed");
    EXPECT_TRUE(vm->resultsHaveFailures());
    EXPECT_EQ(names(vm->resultRows(), "title"), (QStringList{"One", "Two"}));
    EXPECT_EQ(rowAt(vm->resultRows(), 0).value("text").toString(), "Created");
    const QVariantMap failed = rowAt(vm->resultRows(), 1);
    EXPECT_FALSE(failed.value("success").toBool());
    // A failed push is told like a failed load: a sentence for the user in the text, the exception
    // in the details. A successful row has no details.
    EXPECT_EQ(failed.value("text").toString(), "Productboard had a server error (500). Try again later.");
    EXPECT_TRUE(failed.value("details").toString().startsWith("ProductboardApiException: Failed to create sub-feature: "
                                                              "500 - "));
    EXPECT_EQ(rowAt(vm->resultRows(), 0).value("details").toString(), "");
    EXPECT_EQ(vm->closeLabel(), "Close");
    // Each milestone has its result, the failed one included, so no further push is offered from
    // here.
    EXPECT_FALSE(vm->showPushButton());
    // Both new milestones got the status the first one's state gave, under the chosen parent.
    const std::vector<Json> bodies = creations();
    // The refused creation was recorded too, so the status can be checked in both bodies: s2, from
    // the active state of the first milestone.
    ASSERT_EQ(bodies.size(), 2u);
    for (const Json& body : bodies)
        EXPECT_EQ(body["data"]["status"]["id"], "s2") << body.dump();

    serveLists();
    auto single = open({dialogMilestone("m1", "One")});
    ASSERT_EQ(single->parentFeatureId(), "f1");  // linked by the push above
    // The first push stored sf1 in the milestone's link, so this one updates /features/sf1 and its
    // row says "Updated" in place of "Created".
    productboard.enqueue("/features/sf1", FakeResponse::json(200, Json{{"data", {{"id", "sf1"}, {"name", "One"}}}}));
    async::waitFor(PushAccess::push(*single));
    EXPECT_EQ(single->resultsSummary(), "Successfully pushed 1 milestone");
    EXPECT_FALSE(single->resultsHaveFailures());
    EXPECT_EQ(rowAt(single->resultRows(), 0).value("text").toString(), "Updated");
}

// Unlike a push that returns a failed result, one that raises ends the round: the milestones after
// it get no row.
TEST_F(PushDialogTest, ResultsBeforeARaiseStayAndARetrySendsNoStatusForWhatIsLinkedNow)
{
    connect();
    serveLists();
    auto vm = open({dialogMilestone("m1", "One"), dialogMilestone("m2", "Two")});
    vm->selectParentFeature(0);
    // Once the first sub-feature is made, the configuration table goes away: the second push
    // cannot read its configuration and raises.
    productboard.setHandler([this](const RecordedRequest& request) {
        if (request.method == "POST" && request.path == "/features") {
            // The handler has to return its answer at once and cannot wait for the database, so
            // the rename is started on its own.
            async::startDetached(app.database->runRaw("ALTER TABLE productboard_configs RENAME TO hidden_configs"),
                                 "hide");
            return created("sf1");
        }
        return FakeResponse::json(404, Json{{"message", "Not Found"}});
    });
    async::waitFor(PushAccess::push(*vm));
    ASSERT_EQ(vm->body(), PushToProductboardViewModel::Body::Results);
    // Two raised and has no row. The error text stands beside the result of One, and counts as a
    // failure although that row succeeded.
    EXPECT_EQ(names(vm->resultRows(), "title"), (QStringList{"One"}));
    EXPECT_EQ(rowAt(vm->resultRows(), 0).value("text").toString(), "Created");
    EXPECT_FALSE(vm->errorText().isEmpty());
    EXPECT_TRUE(vm->resultsHaveFailures());
    // The round was cut short, so the button stays for a retry, while the close button already
    // reads "Close" because there are results.
    EXPECT_TRUE(vm->showPushButton());
    EXPECT_EQ(vm->closeLabel(), "Close");

    // The configuration can be read again, and with the handler removed the queued answers below
    // are used.
    async::waitFor(app.database->runRaw("ALTER TABLE hidden_configs RENAME TO productboard_configs"));
    productboard.setHandler({});
    productboard.clearRequests();
    // One is linked by now, so the retry updates sf1; Two was never created and goes to /features.
    productboard.enqueue("/features/sf1", FakeResponse::json(200, Json{{"data", {{"id", "sf1"}, {"name", "One"}}}}));
    productboard.enqueue("/features", created("sf2"));
    ModelChanges resultChanges(*vm->resultRows());
    async::waitFor(PushAccess::push(*vm));
    // The retry keeps the list: the row of One changes from "Created" to "Updated", and the row of
    // Two is added after it.
    EXPECT_EQ(resultChanges.take(), (QStringList{"change 0 text", "insert 1"}));
    EXPECT_TRUE(vm->errorText().isEmpty());
    EXPECT_EQ(vm->resultsSummary(), "Successfully pushed 2 milestones");
    EXPECT_EQ(names(vm->resultRows(), "text"), (QStringList{"Updated", "Created"}));
    // Two has just been created but still reads "Create new": the rows show the links as they were
    // when the retry began.
    EXPECT_EQ(names(vm->milestoneRows(), "actionText"), (QStringList{"Update existing", "Create new"}));
    EXPECT_FALSE(vm->showPushButton());
    for (const RecordedRequest& request : productboard.requests()) {
        if (request.path == "/features/sf1") {
            // An update carries no status, so the one the sub-feature has in Productboard is left
            // alone.
            EXPECT_FALSE(request.json()["data"].contains("status")) << request.json().dump();
        }
    }
    // The record was cleared before the retry, so the creation of One is not counted. Two is new
    // and still gets the initial status, s2.
    ASSERT_EQ(creations().size(), 1u);
    EXPECT_EQ(creations()[0]["data"]["status"]["id"], "s2");
}

TEST_F(PushDialogTest, ASecondPressWhilePushingPushesOnce)
{
    connect();
    serveLists();
    auto vm = open({dialogMilestone("m1", "One")});
    vm->selectParentFeature(0);
    productboard.enqueue("/features", created("sf1"));
    // A second answer is ready so that a second push would go through and show in the counts,
    // instead of failing for want of an answer.
    productboard.enqueue("/features", created("sf2"));
    // Held only after open(), because the feature list is read from the same path.
    productboard.hold("/features");
    vm->push();
    // Once the request is held at the server, the first push is surely under way and cannot end
    // before the second press.
    ASSERT_TRUE(app.until([&] { return productboard.heldCount() == 1; }));
    EXPECT_TRUE(vm->pushing());
    vm->push();
    productboard.release("/features");
    ASSERT_TRUE(app.until([&] { return !vm->pushing(); }));
    EXPECT_EQ(creations().size(), 1u);
    EXPECT_EQ(vm->resultsSummary(), "Successfully pushed 1 milestone");
    // Counts the stored links as well as the requests: one press, one sub-feature, one link.
    EXPECT_EQ(app.count("productboard_milestone_links"), 1);
}

TEST_F(PushDialogTest, AClosedDialogsPushGoesOnToItsEnd)
{
    connect();
    serveLists();
    auto vm = open({dialogMilestone("m1", "One"), dialogMilestone("m2", "Two")});
    vm->selectParentFeature(0);
    productboard.enqueue("/features", created("sf1"));
    productboard.enqueue("/features", created("sf2"));
    // push() returns with the work still ahead, and the view model is destroyed at once. The
    // pushes must therefore go on without touching it, and both links must still be stored.
    vm->push();
    vm.reset();
    ASSERT_TRUE(app.until([&] { return app.count("productboard_milestone_links") == 2; }));
    // The push goes on after the last link (the issue's markers): the test ends after it, not
    // while it still waits on the database.
    EXPECT_TRUE(app.until([&] { return app.capture.anyContains("SUCCESS: Pushed Two"); }));
}

}  // namespace
