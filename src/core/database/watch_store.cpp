#include "core/database/watch_store.h"

namespace kestrune {

void WatchStore::notify(const QStringList& tables)
{
    if (closed_ || tables.isEmpty())
        return;
    // Collected first: a rerun may reach listeners that change the store.
    std::vector<std::shared_ptr<WatchQueryBase>> affected;
    for (const Entry& entry : std::as_const(entries_)) {
        if (!entry.active)
            continue;
        for (const QString& table : entry.active->tables()) {
            if (tables.contains(table)) {
                affected.push_back(entry.active);
                break;
            }
        }
    }
    for (const auto& query : affected)
        query->rerun();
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
