#pragma once

#include <QAbstractButton>
#include <QColor>

class ElidedLabel;
class IconLabel;
class QLabel;

/// One tappable row: a leading icon, a one-line title (cut with "…" when narrow) with an optional grey
/// second line, an optional trailing icon. Click, Enter and Space choose it.
class ListTile : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ListTile(const QString &title, QWidget *parent = nullptr);

    void setLeadingIcon(const QString &icon, const QColor &color);
    void setSubtitle(const QString &subtitle);
    /// Lets a long second line wrap instead of widening the row (a narrow window).
    void setSubtitleWraps(bool wraps);
    void setTrailingIcon(const QString &icon, const QColor &color);

    QString title() const;
    QString subtitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    IconLabel *m_leading = nullptr;
    IconLabel *m_trailing = nullptr;
    ElidedLabel *m_title;
    QLabel *m_subtitle;
    bool m_hovered = false;
};
