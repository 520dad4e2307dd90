#include "core/database/watch_store.h"

#include "platform/async/task.h"
#include "platform/base/log.h"

#include <QMetaObject>

namespace kestrune {

WatchQueryBase::WatchQueryBase(std::weak_ptr<WatchStore> store, WatchKey key, QStringList tables, bool patches)
    : store_(std::move(store)), key_(std::move(key)), tables_(std::move(tables)), patches_(patches)
{
}

WatchQueryBase::~WatchQueryBase()
{
    if (auto store = store_.lock())
        store->forget(key_);
}

void WatchQueryBase::written(quint64 job)
{
    follow(job, nullptr);
}

void WatchQueryBase::rowsWritten(quint64 job, const std::vector<SqlValue>& keys)
{
    follow(job, patches_ ? &keys : nullptr);
}

void WatchQueryBase::follow(quint64 job, const std::vector<SqlValue>* keys)
{
    auto store = store_.lock();
    if (store && !store->closed() && state_.written(job, keys))
        store->markForRun(self());
}

void WatchQueryBase::catchUp()
{
    // While a run is on its way, its return marks the query again.
    if (state_.due())
        run();
}

void WatchQueryBase::start()
{
    auto store = store_.lock();
    if (!store || store->closed())
        return;
    state_.start();
    store->activate(key_, self());
    run();
}

void WatchQueryBase::stop()
{
    state_.stop();
    // Writes made while nobody listens are not seen; a later listener must not get a stale list.
    forgetLastResult();
    if (auto store = store_.lock())
        store->deactivate(key_, this);
}

void WatchQueryBase::run()
{
    auto store = store_.lock();
    if (!state_.active() || !store || store->closed())
        return;
    launch(state_.begin(patches_ && hasLastResult()));
}

void WatchQueryBase::launched(WatchState::Run run)
{
    auto store = store_.lock();
    state_.launched(std::move(run), store ? store->lastQueuedJob() : 0);
}

bool WatchQueryBase::landed(quint64 generation, bool failed)
{
    const bool current = state_.landed(generation);
    auto store = store_.lock();
    if (!store || store->closed())
        return false;
    // An abandoned run is back: the write it did not see is still to be read.
    if (state_.due())
        store->markForRun(self());
    if (!current)
        return false;
    if (failed)
        state_.failed();  // what the failed run was to read is not in the last result
    return true;
}

void WatchQueryBase::listenerFailed(std::exception_ptr error)
{
    log::console(QStringLiteral("A listener of a database watch failed: ") + async::describe(error));
}

WatchStore::WatchStore(const DatabaseExecutor* executor) : executor_(executor), receiver_(std::make_unique<QObject>())
{
}

WatchStore::~WatchStore() = default;

void WatchStore::notify(const QStringList& tables)
{
    if (closed_ || tables.isEmpty())
        return;
    const quint64 job = lastDeliveredJob();
    for (const auto& query : readersOf(tables))
        query->written(job);
}

void WatchStore::notifyRows(const QString& table, const std::vector<SqlValue>& keys)
{
    if (closed_ || keys.empty())
        return;
    const quint64 job = lastDeliveredJob();
    for (const auto& query : readersOf({table}))
        query->rowsWritten(job, keys);
}

quint64 WatchStore::lastDeliveredJob() const
{
    // Runs may see the write only when they were queued after it; the job whose result is being
    // handed over now is the write or comes after it.
    return executor_ ? executor_->lastDelivered() : 0;
}

std::vector<std::shared_ptr<WatchQueryBase>> WatchStore::readersOf(const QStringList& tables) const
{
    // Collected first: a query told may reach listeners that change the store.
    std::vector<std::shared_ptr<WatchQueryBase>> readers;
    for (const Entry& entry : entries_) {
        if (!entry.active)
            continue;
        for (const QString& table : entry.active->tables()) {
            if (tables.contains(table)) {
                readers.push_back(entry.active);
                break;
            }
        }
    }
    return readers;
}

void WatchStore::markForRun(const std::shared_ptr<WatchQueryBase>& query)
{
    if (closed_)
        return;
    marked_.push_back(query);
    if (holds_ == 0)
        scheduleFlush();
}

void WatchStore::scheduleFlush()
{
    if (flushScheduled_)
        return;
    flushScheduled_ = true;
    QMetaObject::invokeMethod(
        receiver_.get(),
        [this] {
            flushScheduled_ = false;
            flush();
        },
        Qt::QueuedConnection);
}

void WatchStore::flush()
{
    if (closed_ || holds_ > 0)
        return;
    // Taken first: a run started here may be marked again before this loop ends.
    const std::vector<std::weak_ptr<WatchQueryBase>> marked = std::exchange(marked_, {});
    for (const auto& weak : marked) {
        if (auto query = weak.lock())
            query->catchUp();
    }
}

WatchStore::Hold::Hold(std::shared_ptr<WatchStore> store) : store_(std::move(store))
{
    ++store_->holds_;
}

WatchStore::Hold::~Hold()
{
    if (store_)
        store_->release();
}

WatchStore::Hold& WatchStore::Hold::operator=(Hold&& other) noexcept
{
    if (this != &other) {
        if (store_)
            store_->release();
        store_ = std::move(other.store_);
    }
    return *this;
}

void WatchStore::release()
{
    if (--holds_ == 0 && !marked_.empty())
        scheduleFlush();
}

int WatchStore::activeCount() const
{
    int count = 0;
    for (const Entry& entry : entries_)
        if (entry.active)
            ++count;
    return count;
}

void WatchStore::close()
{
    closed_ = true;
    marked_.clear();
    std::vector<std::shared_ptr<WatchQueryBase>> released;
    for (Entry& entry : entries_)
        if (entry.active)
            released.push_back(std::move(entry.active));
    // `released` goes last: a query dying here calls forget(), which edits the entries.
    released.clear();
}

void WatchStore::activate(const WatchKey& key, std::shared_ptr<WatchQueryBase> query)
{
    Entry& entry = entries_[key];
    entry.query = query;
    entry.active = std::move(query);
}

void WatchStore::deactivate(const WatchKey& key, const WatchQueryBase* query)
{
    auto it = entries_.find(key);
    if (it == entries_.end() || it->active.get() != query)
        return;
    // Released after the entry is left alone: the query may die with it and call forget().
    auto released = std::move(it->active);
    released.reset();
}

void WatchStore::forget(const WatchKey& key)
{
    auto it = entries_.find(key);
    if (it != entries_.end() && it->query.expired() && !it->active)
        entries_.erase(it);
}

}  // namespace kestrune
