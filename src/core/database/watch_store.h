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
// What each query owes, and when a patch may be laid over its last result: watch_state.h.

#include "core/database/database_executor.h"
#include "core/database/sqlite_file.h"
#include "core/database/watch_state.h"
#include "platform/async/stream.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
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

class WatchStore;

// One shared query as the store sees it, whatever its result type: it follows the writes and
// begins its runs as its WatchState says; WatchQuery<T> makes the runs and delivers their results.
class WatchQueryBase {
public:
    virtual ~WatchQueryBase();
    WatchQueryBase(const WatchQueryBase&) = delete;
    WatchQueryBase& operator=(const WatchQueryBase&) = delete;

    // The tables whose writes make the query run again.
    const QStringList& tables() const { return tables_; }
    // The write that the executor ran as job `job` changed one of the tables.
    void written(quint64 job);
    // The write changed only the rows of the query's table whose primary key is one of `keys`, each
    // in its place. A query without a patch runs whole, as after any write.
    void rowsWritten(quint64 job, const std::vector<SqlValue>& keys);
    // Runs when a run is owed and none is on its way.
    void catchUp();

protected:
    WatchQueryBase(std::weak_ptr<WatchStore> store, WatchKey key, QStringList tables, bool patches);

    // The first listener came; the last one left.
    void start();
    void stop();
    // The run has begun (its read is queued); the run could not begin.
    void launched(WatchState::Run run);
    void notLaunched() { state_.failed(); }
    // The run of `generation` is back: true when its result, or its failure, is to be delivered.
    bool landed(quint64 generation, bool failed);
    // A listener's failure, which nobody awaits, is logged.
    static void listenerFailed(std::exception_ptr error);

    virtual std::shared_ptr<WatchQueryBase> self() = 0;
    virtual bool hasLastResult() const = 0;
    virtual void forgetLastResult() = 0;
    // Begins `run` and hands its outcome to landed() once it is back.
    virtual void launch(WatchState::Run run) = 0;

private:
    void follow(quint64 job, const std::vector<SqlValue>* keys);
    void run();

    std::weak_ptr<WatchStore> store_;
    WatchKey key_;
    QStringList tables_;
    const bool patches_;
    WatchState state_;
};

// What a patch read gives: the whole result, when it could not be laid over the last one and ran
// whole instead, or the change to make to the last result (its own value, moved out of the stream
// when nobody else holds it), so that the rows that stayed are neither copied nor freed.
template <typename T>
struct WatchPatch {
    std::optional<T> whole;
    std::function<void(T&)> apply;
};

// A query's result after a change of the rows with these keys, read against its last result. The
// read lets go of `last` before it is back: the delivery then changes that value in place when
// nothing else holds it.
template <typename T>
using WatchPatcher =
    std::function<QCoro::Task<WatchPatch<T>>(std::shared_ptr<const T> last, std::vector<SqlValue> keys)>;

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

private:
    friend class WatchQueryBase;

    // Bookkeeping of the queries themselves.
    void activate(const WatchKey& key, std::shared_ptr<WatchQueryBase> query);
    void deactivate(const WatchKey& key, const WatchQueryBase* query);
    void forget(const WatchKey& key);
    // The query is to run again at the next flush.
    void markForRun(const std::shared_ptr<WatchQueryBase>& query);
    // The executor's number of the job queued last; a run started now reads what every job up to
    // it wrote.
    quint64 lastQueuedJob() const { return executor_ ? executor_->lastQueued() : 0; }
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
          WatchQueryBase(std::move(store), std::move(key), std::move(tables), static_cast<bool>(patcher)),
          runner_(std::move(runner)),
          patcher_(std::move(patcher))
    {
    }

    // Hooks that capture `this`; they belong to this object and die with it.
    void install()
    {
        this->onFirstListener([this] { start(); });
        this->onLastListenerGone([this] { stop(); });
    }

private:
    std::shared_ptr<WatchQuery> typedSelf() { return std::static_pointer_cast<WatchQuery>(this->shared_from_this()); }
    std::shared_ptr<WatchQueryBase> self() override { return typedSelf(); }
    bool hasLastResult() const override { return this->hasLast(); }
    void forgetLastResult() override { this->forgetLast(); }

    void launch(WatchState::Run run) override
    {
        std::optional<QCoro::Task<WatchPatch<T>>> task;
        try {
            task.emplace(run.whole ? whole(runner_()) : patcher_(this->last(), run.keys));
        } catch (...) {
            notLaunched();
            this->addError(std::current_exception());
            return;
        }
        const quint64 generation = run.generation;
        launched(std::move(run));
        deliver(typedSelf(), generation, std::move(*task));
    }

    static QCoro::Task<WatchPatch<T>> whole(QCoro::Task<T> run)
    {
        WatchPatch<T> patch;
        patch.whole.emplace(co_await std::move(run));
        co_return patch;
    }

    // A patch is laid over the last result, which is still the one it was read against: one run is
    // on its way at a time, and a result is remembered only when its run is delivered.
    static QCoro::Task<> deliver(std::weak_ptr<WatchQuery> weak, quint64 generation, QCoro::Task<WatchPatch<T>> run)
    {
        std::optional<WatchPatch<T>> result;
        std::exception_ptr error;
        try {
            result.emplace(co_await std::move(run));
        } catch (...) {
            error = std::current_exception();
        }
        auto query = weak.lock();
        if (!query)
            co_return;
        // Never so while its run is on its way; failing makes the next run whole.
        if (!error && !result->whole && !query->hasLast())
            error =
                std::make_exception_ptr(std::logic_error("A patch came back without the result it was read against"));
        if (!query->landed(generation, error != nullptr))
            co_return;
        try {
            if (error) {
                query->addError(error);
            } else if (result->whole) {
                query->add(std::move(*result->whole));
            } else {
                std::optional<T> next = query->takeLast();
                result->apply(*next);
                query->add(std::move(*next));
            }
        } catch (...) {
            listenerFailed(std::current_exception());
        }
    }

    Runner runner_;
    Patcher patcher_;  // none: every change is read by a whole run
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
