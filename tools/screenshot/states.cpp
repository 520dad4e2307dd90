#include "states.h"

#include "core/auth/token_storage.h"
#include "core/database/database.h"
#include "features/capacity/presentation/capacity_settings_view_model.h"
#include "features/capacity/presentation/team_tab_view_model.h"
#include "features/demo/data/demo_data_generator.h"
#include "features/demo/data/demo_seeds.h"
#include "features/planning/data/capacity_service_provider.h"
#include "features/scoring/data/scoring_service.h"
#include "platform/base/clock.h"
#include "platform/async/task.h"
#include "platform/storage/memory_secure_store.h"
#include "platform/ui/message_bar.h"

#include <QDeadlineTimer>
#include <QGuiApplication>

namespace kestrune::screenshot {

namespace {

std::vector<ProviderOverride> signedIn()
{
    auto store = std::make_shared<MemorySecureStore>();
    async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubTokenKey), QStringLiteral("screenshot-token")));
    async::waitFor(store->write(QString::fromLatin1(TokenStorage::githubUserKey), QStringLiteral("octocat")));
    std::vector<ProviderOverride> overrides;
    overrides.push_back(secureStoreProvider.overrideWithValue(store));
    return overrides;
}

std::vector<ProviderOverride> signedOut()
{
    std::vector<ProviderOverride> overrides;
    overrides.push_back(secureStoreProvider.overrideWithValue(std::make_shared<MemorySecureStore>()));
    return overrides;
}

// Waits (running the event loop) until the stored token has been read and the router is the
// signed-in one.
void untilAt(AppRuntime& runtime, const QString& location)
{
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && !(runtime.app->router() && runtime.app->router()->location() == location))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void go(AppRuntime& runtime, const QString& location)
{
    untilAt(runtime, QStringLiteral("/"));
    runtime.app->router()->go(location);
}

void settleFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The demo workspace in the database, then the capacity settings of it on `tab`.
CapacitySettingsViewModel* capacity(AppRuntime& runtime, int tab)
{
    untilAt(runtime, QStringLiteral("/"));
    DemoDataGenerator generator(*runtime.database);
    async::waitFor(generator.generateAll());
    runtime.app->router()->push(QStringLiteral("/planning/capacity/") + demo_seeds::kWorkspaceId);
    auto* screen = qobject_cast<CapacitySettingsViewModel*>(runtime.app->router()->top()->viewModel());
    if (screen)
        screen->setTabIndex(tab);
    return screen;
}

// A demo repository with a month of commits, seven contributors and its health scores.
void repository(AppRuntime& runtime)
{
    untilAt(runtime, QStringLiteral("/"));
    DemoDataGenerator generator(*runtime.database);
    async::waitFor(generator.generateAll());
    const auto rows =
        async::waitFor(runtime.database->selectRaw(QStringLiteral("SELECT id FROM repositories ORDER BY id LIMIT 1")));
    const QString id = std::get<QString>(rows.front().values().front());
    const QStringList people{"mira", "tomasz", "aiko", "lena", "raj", "ines", "olu"};
    const QDateTime now = clock::now();
    std::vector<CommitsCompanion> commits;
    for (int day = 0; day < 30; ++day)
        for (int k = 0; k < (day * 7 + 3) % 5; ++k)
            commits.push_back(CommitsCompanion{.sha = QStringLiteral("s%1-%2").arg(day).arg(k),
                                               .repositoryId = id,
                                               .author = people[(day + k) % 4],
                                               .message = QStringLiteral("change"),
                                               .committedAt = now.addSecs(-86400LL * day - 3600LL * (k + 1)).toMSecsSinceEpoch()});
    async::waitFor(runtime.database->insertCommits(std::move(commits)));
    std::vector<ContributorsCompanion> contributors;
    const qint64 counts[] = {182, 121, 64, 30, 12, 6, 2};
    for (int i = 0; i < 7; ++i)
        contributors.push_back(ContributorsCompanion{.login = people[i], .repositoryId = id, .contributions = counts[i]});
    async::waitFor(runtime.database->insertContributors(std::move(contributors)));
    std::vector<BranchesCompanion> branches;
    branches.push_back(BranchesCompanion{.name = QStringLiteral("main"), .repositoryId = id, .isDefault = true});
    async::waitFor(runtime.database->insertBranches(std::move(branches)));
    async::waitFor(runtime.container->read(scoringServiceProvider)->calculateHealthScores(id));
    runtime.app->router()->push(QStringLiteral("/repository/") + id);
}

}  // namespace

const std::vector<State>& states()
{
    static const std::vector<State> all{
        {QStringLiteral("shell"), signedIn, [](AppRuntime& r) { untilAt(r, QStringLiteral("/")); }},
        {QStringLiteral("milestones"), signedIn, [](AppRuntime& r) { go(r, QStringLiteral("/planning")); }},
        {QStringLiteral("not-found"), signedIn, [](AppRuntime& r) { go(r, QStringLiteral("/nope")); }},
        {QStringLiteral("onboarding"), signedOut, [](AppRuntime& r) { untilAt(r, QStringLiteral("/onboarding")); }},
        {QStringLiteral("message"), signedIn,
         [](AppRuntime& r) {
             untilAt(r, QStringLiteral("/"));
             r.messages->show(QStringLiteral("Workspace synced"));
         }},
        {QStringLiteral("capacity-team"), signedIn, [](AppRuntime& r) { capacity(r, 0); }},
        {QStringLiteral("capacity-workstreams"), signedIn, [](AppRuntime& r) { capacity(r, 1); }},
        {QStringLiteral("capacity-config"), signedIn, [](AppRuntime& r) { capacity(r, 2); }},
        {QStringLiteral("discovery"), signedIn,
         [](AppRuntime& r) {
             // Half of the demo team leaves, so discovery has people to propose.
             auto service = r.container->read(capacityServiceProvider);
             const QString workspace = demo_seeds::kWorkspaceId;
             CapacitySettingsViewModel* screen = capacity(r, 0);
             const QList<TeamMemberEntity> members = async::waitFor(service->getTeamMembers(workspace));
             for (qsizetype i = 0; i < members.size(); i += 2)
                 async::waitFor(service->deleteTeamMember(members[i].id()));
             auto* team = screen ? qobject_cast<TeamTabViewModel*>(screen->tab()) : nullptr;
             if (!team)
                 return;
             async::waitFor(team->loadMembers());
             team->discover();
             settleFor(300);
         }},
        {QStringLiteral("repository"), signedIn, repository},
    };
    return all;
}

const State* find(const QString& name)
{
    for (const auto& state : states())
        if (state.name == name)
            return &state;
    return nullptr;
}

}  // namespace kestrune::screenshot
