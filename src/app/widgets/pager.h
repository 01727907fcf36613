#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QParallelAnimationGroup;

/// Pages side by side, one shown at a time, moved between with a 300 ms slide: by a horizontal drag
/// of the mouse (a swipe), by PageUp/PageDown and Ctrl+Left/Right, or by the owner. Pages are built by
/// a factory when first needed and only those near the current one are kept, so a run of thousands
/// of questions builds a handful of widgets; whatever a page must remember belongs to its screen.
class Pager : public QWidget
{
    Q_OBJECT
public:
    using Factory = std::function<QWidget *(int index)>;

    explicit Pager(QWidget *parent = nullptr);

    /// Drops every page and starts again on page 0 (or none when `count` is 0).
    void reset(int count, Factory factory);
    int count() const { return m_count; }
    int currentIndex() const { return m_current; }
    /// The page at `index` if it is built, else nullptr.
    QWidget *page(int index) const { return m_pages.value(index); }
    QWidget *currentPage() const { return page(m_current); }
    /// Builds the page again from the factory, keeping the position (after its data changed).
    void rebuild(int index);

    void setCurrentIndex(int index);
    void next() { setCurrentIndex(m_current + 1); }
    void previous() { setCurrentIndex(m_current - 1); }

    /// Pages kept on each side of the current one.
    static constexpr int kKeep = 2;

Q_SIGNALS:
    /// After the current page changed (the slide may still be running).
    void currentChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *ensurePage(int index);
    void dropFarPages();
    void placeAt(int index, int offset);
    void settle();

    Factory m_factory;
    int m_count = 0;
    int m_current = -1;
    QHash<int, QWidget *> m_pages;
    QPointer<QParallelAnimationGroup> m_slide;
    bool m_dragging = false;
    int m_pressX = 0;
    int m_dragDx = 0;
};
