#pragma once

#include <QScrollArea>

class QVBoxLayout;

/// The scrolling body of a screen: a column with the page padding inside a scroll area whose vertical
/// bar always keeps its place, so that the cards keep their edges when the list grows past the window
/// (the handle shows only when there is something to scroll). The column's right padding gives the
/// bar's width back, so the cards sit centred.
class ScrollPage : public QScrollArea
{
    Q_OBJECT
public:
    explicit ScrollPage(QWidget *parent = nullptr);

    QWidget *content() const { return widget(); }
    QVBoxLayout *column() const { return m_column; }
    /// Sets the column's padding; the right one is shared with the scroll bar.
    void setPadding(int left, int top, int right, int bottom);
    /// Scrolls `child` into view once the pending layout has run (a row just added has no place yet).
    void reveal(QWidget *child);

private:
    QVBoxLayout *m_column;
};
