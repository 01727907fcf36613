#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class IconLabel;
class QLabel;

/// How far away an exam is, from the whole days until it (none without a usable exam date).
QString examCountdownText(std::optional<int> days);

/// "{countdown}（{exam date}）", or the countdown alone without a date.
QString examCountdownLine(std::optional<int> days, const std::optional<QString> &examDate);

/// The countdown line of a subject: a small calendar icon and examCountdownLine(), teal with an exam
/// date and grey without. When the line must wrap it breaks only before the number of days: the words
/// stay whole, the date in its brackets stays with the countdown, and the icon stays on the first line.
class ExamCountdownLine : public QWidget
{
    Q_OBJECT
public:
    explicit ExamCountdownLine(QWidget *parent = nullptr);

    void set(std::optional<int> days, const std::optional<QString> &examDate);
    /// The line as the student reads it, without the joiners that steer the wrapping.
    QString text() const { return m_text; }
    IconLabel *icon() const { return m_icon; }
    QLabel *label() const { return m_label; }

private:
    IconLabel *m_icon;
    QLabel *m_label;
    QString m_text;
};
