#pragma once

#include <QList>
#include <QString>

#include <utility>

/// A small map that keeps its keys in insertion order. Used for option letters and table rows,
/// where the order written is the order read back (QMap and QVariantMap sort their keys).
template<typename V> class OrderedMap
{
public:
    using Entry = std::pair<QString, V>;
    using const_iterator = typename QList<Entry>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries)
    {
        for (const auto &e : entries)
            insert(e.first, e.second);
    }

    /// Replaces the value of an existing key in place, or appends a new key at the end.
    void insert(const QString &key, const V &value)
    {
        for (auto &e : m_entries) {
            if (e.first == key) {
                e.second = value;
                return;
            }
        }
        m_entries.append({ key, value });
    }

    /// Appends a key known not to be present (the keys of a parsed JSON object), without the search
    /// that makes insert() quadratic over many keys.
    void appendNew(const QString &key, const V &value) { m_entries.append({ key, value }); }

    bool contains(const QString &key) const { return indexOf(key) >= 0; }
    V value(const QString &key, const V &fallback = V()) const
    {
        const qsizetype i = indexOf(key);
        return i >= 0 ? m_entries.at(i).second : fallback;
    }
    bool remove(const QString &key)
    {
        const qsizetype i = indexOf(key);
        if (i < 0)
            return false;
        m_entries.removeAt(i);
        return true;
    }

    QStringList keys() const
    {
        QStringList out;
        out.reserve(m_entries.size());
        for (const auto &e : m_entries)
            out.append(e.first);
        return out;
    }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const QList<Entry> &entries() const { return m_entries; }
    const_iterator begin() const { return m_entries.cbegin(); }
    const_iterator end() const { return m_entries.cend(); }

    bool operator==(const OrderedMap &other) const { return m_entries == other.m_entries; }

private:
    qsizetype indexOf(const QString &key) const
    {
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries.at(i).first == key)
                return i;
        }
        return -1;
    }

    QList<Entry> m_entries;
};
