#pragma once

#include <QWidget>

class QAbstractButton;
class QStackedWidget;

/// The three tabs "首页", "Tarnvik" and "我的" over a bottom navigation bar. All three pages stay alive,
/// so each keeps its own state; every tap on a tab refreshes the app state.
class MainShell : public QWidget
{
    Q_OBJECT
public:
    explicit MainShell(QWidget *parent = nullptr);

    int currentIndex() const;
    QWidget *page(int index) const;
    /// Shows the page at once, then refreshes the app state (also when the tab is already shown).
    void selectTab(int index);

Q_SIGNALS:
    void currentChanged(int index);

private:
    QStackedWidget *m_pages;
    QList<QAbstractButton *> m_tabs;
};
