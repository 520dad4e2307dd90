#pragma once
// The active watch queries of one database object. A watch is one SELECT as a stream: it runs when
// its first listener arrives and again after writes that name a table it reads. Listeners of the
// same SQL text with the same bound values share one query, and a newcomer gets its last result at
// once. A failed run is an error event; the stream stays open. A query leaves the store with its
// last listener.
//
// Writes coalesce: a write notice marks the queries it concerns, and they run again once the
// current turn of the event loop is over (or once the last hold on the store is released), so the
// writes of one turn, or of one held step, cost each query one run, after the last of them. The
// executor's job numbers tell which writes a run already sees: a run queued after a write reads
// what it wrote, so the notice of that write, arriving while the run is on its way, asks for
// nothing more. A notice that the run on its way does not see abandons that run and has the query
// run anew once it is back, so what is delivered is always the result after the last write.
//
// A write that changed only some rows of a table in place (an update by primary key) names them.
// A query that can read just those rows again (a patch) does so instead of running whole, and lays
// them over its last result; so a list of many rows follows a change of one without reading all.

#include "core/database/database_executor.h"
#include "core/database/sqlite_file.h"
#include "platform/async/stream.h"
#include "platform/async/task.h"
#include "platform/base/log.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <utility>
#include <vector>

namespace kestrune {

// Identifies a shared query: the SQL text, its bound values and the shape of its result.
class WatchKey {
public:
    WatchKey(const SqlStatement& statement, std::type_index resultType)
        : sql_(statement.sql), arguments_(statement.arguments), resultType_(resultType)
    {
    }
    friend bool operator==(const WatchKey& a, const WatchKey& b)
    {
        return a.resultType_ == b.resultType_ && a.sql_ == b.sql_ && a.arguments_ == b.arguments_;
    }
    friend size_t qHash(const WatchKey& key, size_t seed = 0)
    {
        size_t h = hashCombine(seed, qHash(key.sql_));
        for (const SqlValue& value : key.arguments_)
            h = hashCombine(h, qHash(value));
        return hashCombine(h, std::hash<std::type_index>()(key.resultType_));
    }

private:
    QString sql_;
    std::vector<SqlValue> arguments_;
    std::type_index resultType_;
};

// What the store knows of a query, whatever its result type.
class WatchQueryBase {
public:
    virtual ~WatchQueryBase() = default;
    WatchQueryBase(const WatchQueryBase&) = delete;
    WatchQueryBase& operator=(const WatchQueryBase&) = delete;

    // The tables whose writes make the query run again.
    const QStringList& tables() const { return tables_; }
    // The write that the executor ran as job `job` changed one of the tables.
    virtual void written(quint64 job) = 0;
    // The write changed only the rows of the query's table whose primary key is one of `keys`, each
    // in its place. A query without a patch runs whole, as after any write.
    virtual void rowsWritten(quint64 job, const std::vector<SqlValue>& keys) = 0;
    // Runs again when a write it has not seen is pending.
    virtual void catchUp() = 0;

protected:
    explicit WatchQueryBase(QStringList tables) : tables_(std::move(tables)) {}

private:
    QStringList tables_;
};

// A query's result after a change of the rows with these keys, computed from its last result.
template <typename T>
using WatchPatcher = std::function<QCoro::Task<T>(std::shared_ptr<const T> last, std::vector<SqlValue> keys)>;

class WatchStore : public std::enable_shared_from_this<WatchStore> {
public:
    // Without an executor (`executor` null) no run is known to see any write.
    explicit WatchStore(const DatabaseExecutor* executor = nullptr);
    ~WatchStore();

    // The stream of `run`'s results under `key`: the query already made for that key, or a new
    // one that reruns after writes to `tables`. `run` queues its read on the executor before it
    // first suspends.
    template <typename T>
    Stream<T> watch(WatchKey key, QStringList tables, std::function<QCoro::Task<T>()> run, WatchPatcher<T> patch = {});

    // A write changed these tables: every active query that reads one of them runs again, once the
    // current turn of the event loop is over and no hold is left. Call it once the write's result
    // is back: any run queued after the result last handed over sees the write.
    void notify(const QStringList& tables);
    // A write changed only these rows of `table` (by primary key), each in its place.
    void notifyRows(const QString& table, const std::vector<SqlValue>& keys);

    // While a hold lives, queries marked by writes wait; the last one released lets them run.
    class Hold {
    public:
        Hold() = default;
        explicit Hold(std::shared_ptr<WatchStore> store);
        ~Hold();
        Hold(Hold&& other) noexcept : store_(std::move(other.store_)) {}
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        std::shared_ptr<WatchStore> store_;
    };
    Hold hold() { return Hold(shared_from_this()); }

    // Queries with at least one listener.
    int activeCount() const;

    // The database is going away: no query runs again and the store lets go of every query.
    void close();
    bool closed() const { return closed_; }

    // Bookkeeping of the queries themselves.
    void activate(const WatchKey& key, std::shared_ptr<WatchQueryBase> query);
    void deactivate(const WatchKey& key, const WatchQueryBase* query);
    void forget(const WatchKey& key);
    // The query is to run again at the next flush.
    void markForRun(const std::shared_ptr<WatchQueryBase>& query);
    // The executor's number of the job queued last; a run started now reads what every job up to
    // it wrote.
    quint64 lastQueuedJob() const { return executor_ ? executor_->lastQueued() : 0; }

private:
    quint64 lastDeliveredJob() const;
    // The active queries that read one of `tables`.
    std::vector<std::shared_ptr<WatchQueryBase>> readersOf(const QStringList& tables) const;
    void scheduleFlush();
    void flush();
    void release();

    struct Entry {
        std::weak_ptr<WatchQueryBase> query;     // for sharing, while anyone holds its stream
        std::shared_ptr<WatchQueryBase> active;  // held while it has listeners
    };
    const DatabaseExecutor* executor_;
    QHash<WatchKey, Entry> entries_;
    std::vector<std::weak_ptr<WatchQueryBase>> marked_;
    int holds_ = 0;
    bool flushScheduled_ = false;
    // The flush is posted to it; a flush still posted dies with it.
    std::unique_ptr<QObject> receiver_;
    bool closed_ = false;
};

// One shared query and the stream of its results.
template <typename T>
class WatchQuery final : public StreamSource<T>, public WatchQueryBase {
public:
    using Runner = std::function<QCoro::Task<T>()>;
    using Patcher = WatchPatcher<T>;

    WatchQuery(std::weak_ptr<WatchStore> store, WatchKey key, QStringList tables, Runner runner, Patcher patcher)
        : StreamSource<T>(true),
          WatchQueryBase(std::move(tables)),
          store_(std::move(store)),
          key_(std::move(key)),
          runner_(std::move(runner)),
          patcher_(std::move(patcher))
    {
    }
    ~WatchQuery() override
    {
        if (auto store = store_.lock())
            store->forget(key_);
    }

    // Hooks that capture `this`; they belong to this object and die with it.
    void install()
    {
        this->onFirstListener([this] { start(); });
        this->onLastListenerGone([this] { stop(); });
    }

    void written(quint64 job) override
    {
        if (!needsToRead(job, nullptr))
            return;
        whole_ = true;
        keys_.clear();
        markBehind();
    }

    void rowsWritten(quint64 job, const std::vector<SqlValue>& keys) override
    {
        if (!patcher_) {
            written(job);
            return;
        }
        if (!needsToRead(job, &keys))
            return;
        if (!whole_)
            keys_.insert(keys_.end(), keys.begin(), keys.end());
        markBehind();
    }

    void catchUp() override
    {
        // While an abandoned run is on its way, its return marks the query again.
        if (behind_ && active_ && !running_)
            run();
    }

private:
    std::shared_ptr<WatchQuery> self() { return std::static_pointer_cast<WatchQuery>(this->shared_from_this()); }

    // Whether the write of `job` (of the rows with `keys`, or any) is one this query has still to
    // read. A run on its way that does not read it is abandoned, and what it was to read is read by
    // the next one.
    bool needsToRead(quint64 job, const std::vector<SqlValue>* keys)
    {
        auto store = store_.lock();
        if (!active_ || !store || store->closed())
            return false;
        // The run on its way was queued after this write, and reads its rows.
        if (running_ && runJob_ > job && (runWhole_ || (keys && readsRows(runKeys_, *keys))))
            return false;
        if (running_) {
            ++generation_;
            if (runWhole_)
                whole_ = true;
            else if (!whole_)
                keys_.insert(keys_.end(), runKeys_.begin(), runKeys_.end());
            runWhole_ = false;
            runKeys_.clear();
        }
        return true;
    }

    static bool readsRows(const std::vector<SqlValue>& read, const std::vector<SqlValue>& keys)
    {
        return std::all_of(keys.begin(), keys.end(), [&read](const SqlValue& key) {
            return std::find(read.begin(), read.end(), key) != read.end();
        });
    }

    void markBehind()
    {
        if (behind_)
            return;
        behind_ = true;
        if (auto store = store_.lock())
            store->markForRun(self());
    }

    void start()
    {
        auto store = store_.lock();
        if (!store || store->closed())
            return;
        active_ = true;
        store->activate(key_, self());
        run();
    }

    void stop()
    {
        active_ = false;
        behind_ = false;
        whole_ = true;
        keys_.clear();
        ++generation_;  // a run under way is abandoned
        // Writes made while nobody listens are not seen; a later listener must not get a stale list.
        this->forgetLast();
        if (auto store = store_.lock())
            store->deactivate(key_, this);
    }

    void run()
    {
        auto store = store_.lock();
        if (!active_ || !store || store->closed())
            return;
        behind_ = false;
        // Only rows changed in place since the last result, which is at hand: those are read.
        const bool whole = whole_ || keys_.empty() || keys_.size() > maxPatchKeys || !patcher_ || !this->last();
        std::vector<SqlValue> keys = whole ? std::vector<SqlValue>() : std::exchange(keys_, {});
        whole_ = false;
        keys_.clear();
        const quint64 generation = ++generation_;
        std::weak_ptr<WatchQuery> weak = self();
        std::optional<QCoro::Task<T>> task;
        try {
            task.emplace(whole ? runner_() : patcher_(this->last(), keys));
        } catch (...) {
            whole_ = true;
            this->addError(std::current_exception());
            return;
        }
        running_ = true;
        runWhole_ = whole;
        runKeys_ = std::move(keys);
        runJob_ = store->lastQueuedJob();
        runGeneration_ = generation;
        deliver(std::move(weak), generation, std::move(*task));
    }

    bool current(quint64 generation) const
    {
        auto store = store_.lock();
        return active_ && generation == generation_ && store && !store->closed();
    }

    // The run of `generation` is back.
    void landed(quint64 generation)
    {
        if (generation == runGeneration_)
            running_ = false;
        // An abandoned run: the write it did not see is still to be read.
        if (behind_ && !running_ && generation != generation_) {
            if (auto store = store_.lock())
                store->markForRun(self());
        }
    }

    static QCoro::Task<> deliver(std::weak_ptr<WatchQuery> weak, quint64 generation, QCoro::Task<T> run)
    {
        std::optional<T> result;
        std::exception_ptr error;
        try {
            result.emplace(co_await std::move(run));
        } catch (...) {
            error = std::current_exception();
        }
        auto query = weak.lock();
        if (!query)
            co_return;
        query->landed(generation);
        if (!query->current(generation))
            co_return;
        try {
            if (error) {
                // What the failed run was to read is not in the last result: the next run is whole.
                query->whole_ = true;
                query->addError(error);
            } else {
                query->add(std::move(*result));
            }
        } catch (...) {
            // Nobody awaits this task; a listener's failure would otherwise vanish.
            log::console(QStringLiteral("A listener of a database watch failed: ")
                         + async::describe(std::current_exception()));
        }
    }

    std::weak_ptr<WatchStore> store_;
    WatchKey key_;
    Runner runner_;
    // Past this many changed rows a whole run costs no more than a patch.
    static constexpr std::size_t maxPatchKeys = 64;

    Patcher patcher_;  // none: every change is read by a whole run
    bool active_ = false;
    quint64 generation_ = 0;
    // A write this query has not read yet: it is marked in the store for the next flush.
    bool behind_ = false;
    // The run on its way, if any: its generation and the executor's job queued last as it began.
    bool running_ = false;
    quint64 runGeneration_ = 0;
    quint64 runJob_ = 0;
    // What the next run is to read: all of it, or the rows with these keys laid over the last
    // result; and what the run on its way reads.
    bool whole_ = true;
    std::vector<SqlValue> keys_;
    bool runWhole_ = false;
    std::vector<SqlValue> runKeys_;
};

template <typename T>
Stream<T> WatchStore::watch(WatchKey key, QStringList tables, std::function<QCoro::Task<T>()> run,
                            WatchPatcher<T> patch)
{
    if (auto it = entries_.find(key); it != entries_.end()) {
        if (auto existing = std::dynamic_pointer_cast<WatchQuery<T>>(it->query.lock()))
            return Stream<T>(std::shared_ptr<StreamSource<T>>(existing));
    }
    auto query =
        std::make_shared<WatchQuery<T>>(weak_from_this(), key, std::move(tables), std::move(run), std::move(patch));
    query->install();
    Entry entry;
    entry.query = query;
    entries_.insert(key, std::move(entry));
    return Stream<T>(std::shared_ptr<StreamSource<T>>(query));
}

}  // namespace kestrune
