/*
 * Lets a test decide what four planning providers yield and see where navigation leads. The
 * repository provider is overridden with a stream whose source the test feeds; the other three
 * watch the state providers declared here, which the setters write through the container's
 * notifiers. A view model built on the container and the router's address therefore follows each
 * change the test makes. The states start empty, so a test sets only what it needs.
 */
#pragma once
// A container whose planning providers are played by the test: the planning repository as a
// stream the test feeds, the active and at-risk milestones and the health score as states it
// sets; and a router over the planning routes that records where it was sent.

#include "features/planning/presentation/planning_providers.h"
#include "platform/providers/container.h"
#include "platform/routing/router.h"
#include "support/fixed_clock.h"
#include "support/milestone_builders.h"

#include <memory>
#include <optional>

namespace kestrune::test {

inline const StateProvider<QList<MilestoneEntity>> testActiveMilestones{"testActiveMilestones",
                                                                        [](Ref&) { return QList<MilestoneEntity>(); }};
inline const StateProvider<QList<MilestoneEntity>> testAtRiskMilestones{"testAtRiskMilestones",
                                                                        [](Ref&) { return QList<MilestoneEntity>(); }};
inline const StateProvider<WorkspaceHealthScore> testHealth{"testHealth",
                                                            [](Ref&) { return WorkspaceHealthScore::noData(); }};

// The default summary is fixed text and is not derived from the evidence, so a test that checks
// the summary passes its own.
inline WorkspaceHealthScore healthWith(WorkspaceHealthLevel level, QList<HealthEvidence> evidence,
                                       QString summary = QStringLiteral("2 critical risks across 3 milestones"))
{
    return WorkspaceHealthScore::noData().copyWith(
        {.level = level, .summary = std::move(summary), .evidence = std::move(evidence)});
}

inline HealthEvidence healthEvidence(const char* label, const char* value, double impact,
                                     std::optional<QString> detail = std::nullopt)
{
    return HealthEvidence({.label = QString::fromUtf8(label),
                           .value = QString::fromUtf8(value),
                           .impact = impact,
                           .detail = std::move(detail)});
}

// The repository override captures this, so the fixture has to stay where it was built: an
// override in a copy would still read the first object's source.
class FocusFixture {
public:
    using RepositoryValue = std::optional<PlanningRepositoryEntity>;

    FocusFixture()
        : repositories(StreamSource<RepositoryValue>::create(true)),
          container({planningRepositoryEntityProvider.overrideWith([this](Ref&) { return repositories->stream(); }),
                     activeMilestonesProvider.overrideWith([](Ref& ref) { return ref.watch(testActiveMilestones); }),
                     atRiskMilestonesProvider.overrideWith([](Ref& ref) { return ref.watch(testAtRiskMilestones); }),
                     workspaceHealthProvider.overrideWith([](Ref& ref) { return ref.watch(testHealth); })}),
          router(routerConfig())
    {
    }

    // The three states are independent. A milestone in the atRisk state enters the at-risk list
    // only when setAtRisk is given it as well.
    void setActive(QList<MilestoneEntity> active) { container.notifier(testActiveMilestones)->set(std::move(active)); }
    void setAtRisk(QList<MilestoneEntity> atRisk) { container.notifier(testAtRiskMilestones)->set(std::move(atRisk)); }
    void setHealth(WorkspaceHealthScore score) { container.notifier(testHealth)->set(std::move(score)); }

    FixedClock clock{localTime(2026, 3, 2, 10)};
    // Declared before the container, so it is built before an override can ask for its stream and
    // is destroyed after the container.
    std::shared_ptr<StreamSource<RepositoryValue>> repositories;
    ProviderContainer container;
    routing::Router router;

private:
    static routing::RouterConfig routerConfig()
    {
        const auto page = [](const routing::RouteState& s) {
            return new routing::Page(s.pageKey, QUrl(), nullptr, s.location);
        };
        routing::RouterConfig config;
        // The last pattern takes any id, so "/planning/milestone/m2" matches it. A destination
        // that a test expects needs a pattern here.
        for (const char* path : {"/", "/planning", "/planning/setup", "/planning/milestone/:id"})
            config.routes.push_back(routing::Route{QString::fromLatin1(path), page});
        return config;
    }
};

}  // namespace kestrune::test
