#pragma once

#include <QLabel>

/// A one-line label that cuts its text at the end with "…" when the layout gives it less room than the
/// text needs. text() keeps the whole text, and a cut label shows it as its tooltip.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    /// The text as drawn at the current width.
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }
    /// Where the text is cut: at the end (the default) or, to keep its end, in the middle.
    void setElideMode(Qt::TextElideMode mode);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateToolTip();

    Qt::TextElideMode m_elideMode = Qt::ElideRight;
};
