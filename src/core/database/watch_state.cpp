/*
 * Works out what a watch query must read next, without running anything itself. written() records
 * the debt, begin() turns it into a run and clears it, launched() notes what that run reads, and
 * landed() tells whether its result still counts. They go in that order, because a new write is
 * judged against what launched() noted. layOver() uses none of this state and merges rows by key
 * alone.
 */
#include "core/database/watch_state.h"

#include <algorithm>
#include <utility>

namespace kestrune {

namespace {

bool containsAll(const std::vector<SqlValue>& read, const std::vector<SqlValue>& keys)
{
    return std::all_of(keys.begin(), keys.end(),
                       [&read](const SqlValue& key) { return std::find(read.begin(), read.end(), key) != read.end(); });
}

}  // namespace

void WatchState::stop()
{
    active_ = false;
    behind_ = false;
    // Writes are ignored while nobody listens, so owed keys would be incomplete by the next start.
    owedWhole_ = true;
    owedKeys_.clear();
    ++generation_;  // a run under way is abandoned
}

bool WatchState::written(quint64 job, const std::vector<SqlValue>* keys)
{
    if (!active_)
        return false;
    if (running_) {
        // With runJob_ 7, a whole run covers a write of job 5, but not one of job 7 or 8.
        if (runJob_ > job && (runWhole_ || (keys && containsAll(runKeys_, *keys))))
            return false;
        abandonRun();
    }
    if (!keys) {
        owedWhole_ = true;
        owedKeys_.clear();
    } else if (!owedWhole_) {
        owedKeys_.insert(owedKeys_.end(), keys->begin(), keys->end());
    }
    return !std::exchange(behind_, true);
}

void WatchState::abandonRun()
{
    ++generation_;
    if (runWhole_) {
        owedWhole_ = true;
        owedKeys_.clear();
    } else if (!owedWhole_) {
        owedKeys_.insert(owedKeys_.end(), runKeys_.begin(), runKeys_.end());
    }
    // With both cleared, a second write during the same run does not add its keys to the debt
    // again.
    runWhole_ = false;
    runKeys_.clear();
}

WatchState::Run WatchState::begin(bool patchable)
{
    behind_ = false;
    Run run;
    // Owing no keys also means a whole run, as a patch would have no row to read.
    run.whole = owedWhole_ || owedKeys_.empty() || owedKeys_.size() > maxPatchKeys || !patchable;
    run.generation = ++generation_;
    if (!run.whole) {
        for (SqlValue& key : owedKeys_)
            if (std::find(run.keys.begin(), run.keys.end(), key) == run.keys.end())
                run.keys.push_back(std::move(key));
    }
    owedWhole_ = false;
    owedKeys_.clear();
    return run;
}

void WatchState::launched(Run run, quint64 queuedJob)
{
    running_ = true;
    runGeneration_ = run.generation;
    runJob_ = queuedJob;
    runWhole_ = run.whole;
    runKeys_ = std::move(run.keys);
}

// begin() has already cleared the debt, so it is put back here. behind_ stays as it is: a failure
// alone starts no new run.
void WatchState::failed()
{
    owedWhole_ = true;
    owedKeys_.clear();
}

bool WatchState::landed(quint64 generation)
{
    // An abandoned run still frees the slot: launched as 4 and abandoned at 5, it clears running_
    // here but is not delivered.
    if (generation == runGeneration_)
        running_ = false;
    return active_ && generation == generation_;
}

std::optional<std::vector<PatchedRow>> layOver(const std::vector<SqlValue>& lastKeys,
                                               const std::vector<SqlValue>& changed,
                                               const std::vector<SqlValue>& freshKeys)
{
    std::vector<bool> placed(freshKeys.size(), false);
    std::vector<PatchedRow> rows;
    rows.reserve(lastKeys.size());
    for (std::size_t i = 0; i < lastKeys.size(); ++i) {
        const SqlValue& key = lastKeys[i];
        // Last keys a, b, c with b and c changed and only b read again give the old a, then the
        // fresh b; c drops out.
        if (std::find(changed.begin(), changed.end(), key) == changed.end()) {
            rows.push_back({false, i});
            continue;
        }
        for (std::size_t j = 0; j < freshKeys.size(); ++j) {
            if (!placed[j] && freshKeys[j] == key) {
                rows.push_back({true, j});
                placed[j] = true;
                break;
            }
        }
    }
    if (std::find(placed.begin(), placed.end(), false) != placed.end())
        return std::nullopt;
    return rows;
}

}  // namespace kestrune
