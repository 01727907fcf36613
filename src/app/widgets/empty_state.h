#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

/// A centred icon and message for an empty list, with an action button when a label and an action are given.
class EmptyState : public QWidget
{
    Q_OBJECT
public:
    EmptyState(const QString &icon, const QString &message, const QString &actionLabel = {},
               std::function<void()> action = {}, QWidget *parent = nullptr);

    QString message() const { return m_message; }
    void setMessage(const QString &message);
    /// The action button, or nullptr when none is shown.
    QPushButton *actionButton() const { return m_button; }

private:
    QString m_message;
    QLabel *m_text;
    QPushButton *m_button = nullptr;
};
