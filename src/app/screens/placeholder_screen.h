#pragma once

#include <QWidget>

class AppBar;

/// Stands in for a screen that is not built yet: its title bar and a short note.
class PlaceholderScreen : public QWidget
{
    Q_OBJECT
public:
    PlaceholderScreen(const QString &title, bool showBack, QWidget *parent = nullptr);

    QString title() const;

private:
    AppBar *m_bar;
};
