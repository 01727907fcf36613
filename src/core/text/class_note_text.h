#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

/// Turns class notes, one key point per entry with the words to recall marked as 【…】, into
/// question text in the grammar TxtParserService reads: each marked entry becomes a numbered
/// question whose stem has a blank for every mark and whose answer holds the marked words.
class ClassNoteText
{
public:
    /// One 【…】 in an entry: `start` is the position of 【, `length` covers both brackets.
    struct Mark
    {
        qsizetype start = 0;
        qsizetype length = 0;

        bool operator==(const Mark &) const = default;
    };

    /// What replaces each mark in a stem: full-width parentheses around two ideographic spaces.
    static const QString blank;

    /// The marks of `entry` from left to right, without overlaps: each runs from a 【 to the next 】
    /// on the same line (the pattern "【(.*?)】" with `.` stopping at line terminators).
    static QList<Mark> findMarks(QStringView entry);

    /// The question text of all marked entries, each followed by an empty line; nothing when no
    /// entry has a mark. Unmarked and blank entries are skipped.
    static std::optional<QString> buildImportText(const QStringList &entries);

    /// Entries that are not blank and contain no 【 at all.
    static int noMarkCount(const QStringList &entries);

    /// The prefix of the n-th answer (from 1) of an entry with several marks: ① to ⑳, then "（21）".
    static QString answerNumber(int n);
};
