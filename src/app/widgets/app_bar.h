#pragma once

#include <QWidget>

class ElidedLabel;
class QHBoxLayout;
class QLabel;
class QToolButton;

/// The teal bar at the top of a screen: optional back arrow, centred title, actions at the end.
class AppBar : public QWidget
{
    Q_OBJECT
public:
    explicit AppBar(const QString &title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const { return m_title; }
    /// A small second line under the title, saying what a name-like title means.
    void setSubtitle(const QString &subtitle);
    /// Where a title too long for the bar is cut (at the end unless set).
    void setTitleElideMode(Qt::TextElideMode mode);

    /// Shows a back arrow that closes the current screen of the navigator.
    void setBackVisible(bool visible);
    /// An icon button at the end of the bar.
    QToolButton *addAction(const QString &icon, const QString &toolTip, const QString &objectName);
    void addActionWidget(QWidget *widget);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateTitle();

    QString m_title;
    ElidedLabel *m_titleLabel;
    QLabel *m_subtitle = nullptr;
    QToolButton *m_back;
    QHBoxLayout *m_actions;
    QWidget *m_leading;
    QWidget *m_trailing;
};
