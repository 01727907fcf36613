#pragma once

#include <QAbstractButton>
#include <QColor>

/// A rounded chip that sets a filter: filled in the accent colour when selected, outlined otherwise,
/// no check mark. A click, Space or Enter runs it, also when it is already selected.
/// A chip given its own accent shows its label in that colour while not selected; a tonal chip is
/// tinted with it when selected (the label in the accent) and keeps a dark grey label otherwise.
class FilterChip : public QAbstractButton
{
    Q_OBJECT
public:
    explicit FilterChip(const QString &label, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    /// Sets the label; the chip grows or shrinks to it (long names are cut with an ellipsis).
    void setLabel(const QString &label);
    void setAccent(const QColor &accent, bool tonal = false);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_selected = false;
    bool m_ownAccent = false;
    bool m_tonal = false;
    QColor m_accent;
    mutable QString m_measured;
    mutable int m_textWidth = -1;
};
