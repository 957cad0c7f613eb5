#pragma once

#include <algorithm>
#include <utility>
#include <vector>

namespace tandrel {

// A small map that lists its entries in the order they were first inserted; assigning to an
// existing key keeps its place. Lookups are linear: it holds a session's tracks, not thousands.
template <class K, class V>
class InsertionOrderedMap {
public:
    using Entry = std::pair<K, V>;

    const std::vector<Entry>& entries() const { return m_entries; }
    bool empty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }

    bool contains(const K& key) const { return find(key) != nullptr; }

    const V* find(const K& key) const
    {
        const auto it = locate(key);
        return it == m_entries.end() ? nullptr : &it->second;
    }

    V* find(const K& key)
    {
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [&key](const Entry& entry) { return entry.first == key; });
        return it == m_entries.end() ? nullptr : &it->second;
    }

    // The value of `key`, inserted (default-made) at the end when absent.
    V& operator[](const K& key)
    {
        if (auto* value = find(key))
            return *value;
        return m_entries.emplace_back(key, V{}).second;
    }

    void set(const K& key, V value) { (*this)[key] = std::move(value); }

    bool erase(const K& key)
    {
        const auto it = locate(key);
        if (it == m_entries.end())
            return false;
        m_entries.erase(it);
        return true;
    }

    void clear() { m_entries.clear(); }

    // Calls `update(key, value)` for every entry, in order; keys stay as they are.
    template <class F>
    void updateValues(F&& update)
    {
        for (auto& entry : m_entries)
            update(std::as_const(entry.first), entry.second);
    }

    bool operator==(const InsertionOrderedMap&) const = default;

private:
    typename std::vector<Entry>::const_iterator locate(const K& key) const
    {
        return std::find_if(m_entries.begin(), m_entries.end(),
                            [&key](const Entry& entry) { return entry.first == key; });
    }

    std::vector<Entry> m_entries;
};

} // namespace tandrel
