#pragma once
// The active watch queries of one database object. A watch is one SELECT as a stream: it runs when
// its first listener arrives and again each time a write names a table it reads. Listeners of the
// same SQL text with the same bound values share one query, and a newcomer gets its last result at
// once. A write notice that arrives while a run is under way abandons that run for a new one, so a
// burst of writes ends with the result after the last. A failed run is an error event; the stream
// stays open. A query leaves the store with its last listener.

#include "core/database/sqlite_file.h"
#include "platform/async/stream.h"
#include "platform/async/task.h"
#include "platform/base/log.h"

#include <QCoroTask>
#include <QHash>
#include <QStringList>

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
    // Starts a new run, abandoning one under way.
    virtual void rerun() = 0;

protected:
    explicit WatchQueryBase(QStringList tables) : tables_(std::move(tables)) {}

private:
    QStringList tables_;
};

class WatchStore : public std::enable_shared_from_this<WatchStore> {
public:
    // The stream of `run`'s results under `key`: the query already made for that key, or a new
    // one that reruns after writes to `tables`.
    template <typename T>
    Stream<T> watch(WatchKey key, QStringList tables, std::function<QCoro::Task<T>()> run);

    // A write changed these tables: every active query that reads one of them runs again.
    void notify(const QStringList& tables);

    // Queries with at least one listener.
    int activeCount() const;

    // The database is going away: no query runs again and the store lets go of every query.
    void close();
    bool closed() const { return closed_; }

    // Bookkeeping of the queries themselves.
    void activate(const WatchKey& key, std::shared_ptr<WatchQueryBase> query);
    void deactivate(const WatchKey& key, const WatchQueryBase* query);
    void forget(const WatchKey& key);

private:
    struct Entry {
        std::weak_ptr<WatchQueryBase> query;    // for sharing, while anyone holds its stream
        std::shared_ptr<WatchQueryBase> active;  // held while it has listeners
    };
    QHash<WatchKey, Entry> entries_;
    bool closed_ = false;
};

// One shared query and the stream of its results.
template <typename T>
class WatchQuery final : public StreamSource<T>, public WatchQueryBase {
public:
    using Runner = std::function<QCoro::Task<T>()>;

    WatchQuery(std::weak_ptr<WatchStore> store, WatchKey key, QStringList tables, Runner runner)
        : StreamSource<T>(true), WatchQueryBase(std::move(tables)), store_(std::move(store)), key_(std::move(key)),
          runner_(std::move(runner))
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

    void rerun() override
    {
        auto store = store_.lock();
        if (!active_ || !store || store->closed())
            return;
        const quint64 generation = ++generation_;
        std::weak_ptr<WatchQuery> self = std::static_pointer_cast<WatchQuery>(this->shared_from_this());
        std::optional<QCoro::Task<T>> run;
        try {
            run.emplace(runner_());
        } catch (...) {
            this->addError(std::current_exception());
            return;
        }
        deliver(std::move(self), generation, std::move(*run));
    }

private:
    void start()
    {
        auto store = store_.lock();
        if (!store || store->closed())
            return;
        active_ = true;
        store->activate(key_, std::static_pointer_cast<WatchQuery>(this->shared_from_this()));
        rerun();
    }

    void stop()
    {
        active_ = false;
        ++generation_;  // a run under way is abandoned
        // Writes made while nobody listens are not seen; a later listener must not get a stale list.
        this->forgetLast();
        if (auto store = store_.lock())
            store->deactivate(key_, this);
    }

    bool current(quint64 generation) const
    {
        auto store = store_.lock();
        return active_ && generation == generation_ && store && !store->closed();
    }

    static QCoro::Task<> deliver(std::weak_ptr<WatchQuery> self, quint64 generation, QCoro::Task<T> run)
    {
        std::optional<T> result;
        std::exception_ptr error;
        try {
            result.emplace(co_await std::move(run));
        } catch (...) {
            error = std::current_exception();
        }
        auto query = self.lock();
        if (!query || !query->current(generation))
            co_return;
        try {
            if (error)
                query->addError(error);
            else
                query->add(*result);
        } catch (...) {
            // Nobody awaits this task; a listener's failure would otherwise vanish.
            log::console(QStringLiteral("A listener of a database watch failed: ") +
                         async::describe(std::current_exception()));
        }
    }

    std::weak_ptr<WatchStore> store_;
    WatchKey key_;
    Runner runner_;
    bool active_ = false;
    quint64 generation_ = 0;
};

template <typename T>
Stream<T> WatchStore::watch(WatchKey key, QStringList tables, std::function<QCoro::Task<T>()> run)
{
    if (auto it = entries_.find(key); it != entries_.end()) {
        if (auto existing = std::dynamic_pointer_cast<WatchQuery<T>>(it->query.lock()))
            return Stream<T>(std::shared_ptr<StreamSource<T>>(existing));
    }
    auto query = std::make_shared<WatchQuery<T>>(weak_from_this(), key, std::move(tables), std::move(run));
    query->install();
    Entry entry;
    entry.query = query;
    entries_.insert(key, std::move(entry));
    return Stream<T>(std::shared_ptr<StreamSource<T>>(query));
}

}  // namespace kestrune
