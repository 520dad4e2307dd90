#pragma once
// Velocity from the iterations of the planning repository's GitHub Project: one snapshot per
// finished iteration, with the points of its items, the points of those closed, and completed
// points per working day. Holds the GitHub client, the planning data repository and the id source.

#include "core/network/github_client.h"
#include "features/planning/data/planning_data_repository.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace kestrune {

class VelocityService {
public:
    // `newId` gives the id of a new snapshot (a random version-4 UUID unless a test says otherwise).
    VelocityService(std::shared_ptr<GitHubClient> github, std::shared_ptr<PlanningDataRepository> planning,
                    std::function<QString()> newId = defaultNewId());

    // Stores the snapshot of every iteration of the Project that has ended by now, reusing the id
    // of the stored snapshot of the same iteration, so a planning repository keeps one per
    // iteration. A Project without data, without a node or without an iteration field writes
    // nothing and is no failure. A failed request, an iteration without a text "id", "title" or
    // "startDate" or a whole "duration", an unreadable start date or a points value that is not a
    // number in range ends the call; snapshots written before stay.
    QCoro::Task<> syncVelocityFromProject(QString planningRepoId, QString projectId);

private:
    static std::function<QString()> defaultNewId();

    std::shared_ptr<GitHubClient> github_;
    std::shared_ptr<PlanningDataRepository> planning_;
    std::function<QString()> newId_;
};

}  // namespace kestrune
