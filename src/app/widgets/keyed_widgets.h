#pragma once

#include <QBoxLayout>
#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

/// One widget per key in a box layout, kept in the order of the latest data. sync() updates the
/// widgets whose data changed, creates widgets for new keys, deletes those of keys that went and
/// moves only what changed place: a refresh with the same data touches no widget at all.
template<typename Key, typename Data> class KeyedWidgets
{
public:
    struct Hooks
    {
        std::function<Key(const Data &)> key;
        std::function<QWidget *(const Data &)> create;
        /// Called for an existing widget when its data differ from what it shows.
        std::function<void(QWidget *, const Data &)> update;
    };

    KeyedWidgets(QBoxLayout *layout, Hooks hooks)
        : m_layout(layout)
        , m_hooks(std::move(hooks))
    { }

    /// Tab then walks the widgets in their shown order right after `anchor`. Widgets made later
    /// would otherwise join the end of the window's focus chain, after everything built before them.
    void setTabAnchor(QWidget *anchor) { m_tabAnchor = anchor; }

    /// How many widgets exist now.
    qsizetype count() const { return m_entries.size(); }

    void sync(const QList<Data> &items)
    {
        QList<Key> order;
        order.reserve(items.size());
        QHash<Key, qsizetype> wanted;
        for (const Data &d : items) {
            const Key k = m_hooks.key(d);
            if (wanted.contains(k))
                continue;
            wanted.insert(k, order.size());
            order.append(k);
        }
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (wanted.contains(it.key())) {
                ++it;
                continue;
            }
            m_layout->removeWidget(it->widget);
            it->widget->hide();
            it->widget->deleteLater();
            it = m_entries.erase(it);
        }
        bool created = false;
        for (const Data &d : items) {
            const Key k = m_hooks.key(d);
            auto it = m_entries.find(k);
            if (it == m_entries.end()) {
                m_entries.insert(k, Entry { m_hooks.create(d), d });
                created = true;
            } else if (!(it->data == d)) {
                m_hooks.update(it->widget, d);
                it->data = d;
            }
        }
        for (qsizetype i = 0; i < order.size(); ++i) {
            QWidget *w = m_entries.value(order.at(i)).widget;
            QLayoutItem *at = m_layout->itemAt(int(i));
            if (at && at->widget() == w)
                continue;
            m_layout->removeWidget(w);
            m_layout->insertWidget(int(i), w);
        }
        if (m_tabAnchor && (created || order != m_order)) {
            QWidget *previous = m_tabAnchor;
            for (const Key &k : std::as_const(order)) {
                QWidget *w = m_entries.value(k).widget;
                QWidget::setTabOrder(previous, w);
                previous = w;
            }
        }
        m_order = order;
    }

    /// Deletes every widget.
    void clear() { sync({}); }

    QWidget *widget(const Key &key) const { return m_entries.value(key).widget; }
    const Data *data(const Key &key) const
    {
        const auto it = m_entries.constFind(key);
        return it == m_entries.cend() ? nullptr : &it->data;
    }
    const QList<Key> &keys() const { return m_order; }
    bool isEmpty() const { return m_order.isEmpty(); }

private:
    struct Entry
    {
        QWidget *widget = nullptr;
        Data data;
    };

    QBoxLayout *m_layout;
    QWidget *m_tabAnchor = nullptr;
    Hooks m_hooks;
    QHash<Key, Entry> m_entries;
    QList<Key> m_order;
};
