#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

/// A small chart drawn with QPainter whose marks (days, bars, segments, points) each carry a text
/// with their numbers. Hovering a mark or moving to it with the arrow keys makes it current: it is
/// outlined, its text shows as a tooltip and goes out through currentTextChanged() for a caption.
class ChartView : public QWidget
{
    Q_OBJECT
public:
    explicit ChartView(QWidget *parent = nullptr);

    int markCount() const { return int(m_marks.size()); }
    /// The current mark, or -1 for none.
    int currentMark() const { return m_current; }
    void setCurrentMark(int index);
    QString markText(int index) const;
    QRectF markRect(int index) const;
    /// The text of the current mark, or the chart's summary when none is current.
    QString currentText() const;
    /// What the chart says as a whole (shown while no mark is current).
    QString summary() const { return m_summary; }

Q_SIGNALS:
    void currentTextChanged(const QString &text);

protected:
    struct Mark
    {
        QRectF rect;
        QString text;
    };
    /// Places the marks for the widget's present size; called after a resize and by refresh().
    virtual QList<Mark> layoutMarks() = 0;
    virtual void paintChart(QPainter &painter) = 0;
    /// How far the arrow `key` moves the current mark (0: not handled).
    virtual int keyStep(int key) const;
    /// The mark that becomes current when focus arrives by keyboard.
    virtual int firstFocusMark() const { return 0; }
    /// To call after the data changed: lays out again and repaints.
    void refresh(const QString &summary);
    const QList<Mark> &marks() const { return m_marks; }

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    int markAt(const QPointF &pos) const;
    void announce();

    QList<Mark> m_marks;
    QString m_summary;
    int m_current = -1;
};
