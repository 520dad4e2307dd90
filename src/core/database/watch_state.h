#pragma once
// What one watch query owes after writes, and what its run on the way reads: the rules of the watch
// store in one place, apart from running queries, so that they can be read and tested alone.
//
// Fields:
//   active_         the query has listeners; without any it owes nothing and delivers nothing.
//   generation_     moves on with every run begun and every run abandoned; a run's result is
//                   delivered only while its generation is the current one.
//   behind_         a write the query has not read; it was marked in the store for the next flush
//                   when it fell behind, and it runs then, or once its run on the way is back.
//   owedWhole_      what the next run reads: all of it, or only the rows keyed by owedKeys_ laid
//   owedKeys_       over the last result (empty while all of it is owed).
//   running_        a run is on its way: the one begun as runGeneration_, when runJob_ was the
//   runGeneration_  executor's job queued last (a run reads what every job up to it wrote).
//   runJob_
//   runWhole_       what that run reads: all of it, or the rows keyed by runKeys_; both cleared
//   runKeys_        when it is abandoned, so that it stands for no write any more.
//
// Rules:
// 1. A write of job j asks for nothing when the run on the way began after it (runJob_ > j) and
//    reads all of it, or every row the write names. Any other write while a run is on its way
//    abandons that run: what it was to read is owed again, with the write.
// 2. A run is owed while behind_; it begins only when no run is on its way, so a delivery is always
//    the result after the last write it owes.
// 3. A patch may be laid over the last result only when every write since that result changed rows
//    in place, at most maxPatchKeys of them (counted as written, repeats too), the last result is at
//    hand and the query has a patch. A write of anything else, a failed run, a run that could not
//    begin, and stopping make the next run whole.
// 4. Stopping forgets what is owed and abandons the run on its way; the next listener's run reads
//    all of it.

#include "core/database/sql_value.h"

#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <vector>

namespace kestrune {

class WatchState {
public:
    // Past this many changed rows a whole run costs no more than a patch.
    static constexpr std::size_t maxPatchKeys = 64;

    // A run to begin: its generation, and whether it reads all of it or only the rows with `keys`
    // (each once).
    struct Run {
        quint64 generation = 0;
        bool whole = true;
        std::vector<SqlValue> keys;
    };

    bool active() const { return active_; }
    // The first listener came.
    void start() { active_ = true; }
    // The last listener left.
    void stop();

    // The write that the executor ran as job `job` changed the query's table: only the rows keyed
    // by `*keys`, each in its place, or anything (`keys` null). True when the query fell behind
    // with it: it is to be marked for the next flush.
    bool written(quint64 job, const std::vector<SqlValue>* keys);
    // A run is owed and none is on its way: the flush begins one.
    bool due() const { return behind_ && active_ && !running_; }

    // Begins the owed run; `patchable`: the query has a patch and its last result is at hand.
    Run begin(bool patchable);
    // The run is on its way; `queuedJob` was the executor's job queued last as it began.
    void launched(Run run, quint64 queuedJob);
    // The run could not begin, or its failure is delivered: what it was to read is in no result.
    void failed();
    // The run of `generation` is back. True when it is the current run, whose outcome is delivered.
    bool landed(quint64 generation);

private:
    void abandonRun();

    bool active_ = false;
    quint64 generation_ = 0;
    bool behind_ = false;
    bool owedWhole_ = true;
    std::vector<SqlValue> owedKeys_;
    bool running_ = false;
    quint64 runGeneration_ = 0;
    quint64 runJob_ = 0;
    bool runWhole_ = false;
    std::vector<SqlValue> runKeys_;
};

// Where a row of a patched result comes from: the last result's row at `index`, or (`fresh`) the
// row read again at `index`.
struct PatchedRow {
    bool fresh = false;
    std::size_t index = 0;
    friend bool operator==(const PatchedRow&, const PatchedRow&) = default;
};

// The last result's rows (keyed by `lastKeys`), each one whose key is in `changed` taken from the
// rows read again (keyed by `freshKeys`) where it stood, or left out when it was not read again (it
// no longer matches). Nothing when a row read again has no place among them: it has come to match,
// and where it stands is the file's to say, so the query runs whole.
std::optional<std::vector<PatchedRow>> layOver(const std::vector<SqlValue>& lastKeys,
                                               const std::vector<SqlValue>& changed,
                                               const std::vector<SqlValue>& freshKeys);

}  // namespace kestrune
