#pragma once
// A map that keeps its entries in insertion order. Replacing the value of a key keeps the entry where
// it was; equality compares the key/value pairs and ignores the order.

#include <QList>

#include <initializer_list>
#include <utility>

namespace kestrune {

template <typename K, typename V>
class OrderedMap {
public:
    using Entry = std::pair<K, V>;
    using const_iterator = typename QList<Entry>::const_iterator;

    OrderedMap() = default;
    // A key given twice keeps its first place and its last value.
    OrderedMap(std::initializer_list<Entry> entries)
    {
        for (const Entry& entry : entries)
            insert(entry.first, entry.second);
    }

    // Adds the key at the end, or replaces its value in place when it is already there.
    void insert(const K& key, V value)
    {
        for (Entry& entry : entries_) {
            if (entry.first == key) {
                entry.second = std::move(value);
                return;
            }
        }
        entries_.append(Entry(key, std::move(value)));
    }

    // Removes the key; the other entries keep their order. False when the key was not there.
    bool remove(const K& key)
    {
        for (qsizetype i = 0; i < entries_.size(); ++i) {
            if (entries_[i].first == key) {
                entries_.removeAt(i);
                return true;
            }
        }
        return false;
    }

    // The value of a key, or nullptr. The pointer is valid until the map is changed.
    const V* find(const K& key) const
    {
        for (const Entry& entry : entries_) {
            if (entry.first == key)
                return &entry.second;
        }
        return nullptr;
    }

    bool contains(const K& key) const { return find(key) != nullptr; }
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }

    const QList<Entry>& entries() const { return entries_; }
    const_iterator begin() const { return entries_.cbegin(); }
    const_iterator end() const { return entries_.cend(); }

    QList<K> keys() const
    {
        QList<K> keys;
        keys.reserve(entries_.size());
        for (const Entry& entry : entries_)
            keys.append(entry.first);
        return keys;
    }

    QList<V> values() const
    {
        QList<V> values;
        values.reserve(entries_.size());
        for (const Entry& entry : entries_)
            values.append(entry.second);
        return values;
    }

    friend bool operator==(const OrderedMap& a, const OrderedMap& b)
    {
        if (a.size() != b.size())
            return false;
        for (const Entry& entry : a.entries_) {
            const V* other = b.find(entry.first);
            if (!other || !(*other == entry.second))
                return false;
        }
        return true;
    }

private:
    QList<Entry> entries_;
};

}  // namespace kestrune
