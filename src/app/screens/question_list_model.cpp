/*
 * Keeps every loaded question of a subject in m_all and the rows the current filter lets through
 * in m_shown, with m_formal counting the answered ones. setQuestions replaces m_all, recounts, and
 * merges the filtered rows into m_shown; setFilter instead refilters and resets. merge walks both
 * lists in id order and announces only removed runs, inserted runs and changed rows, falling back
 * to a reset when either list is empty or not strictly ordered. data maps the roles to titles,
 * kinds and answers on one line.
 */
#include "question_list_model.h"

#include "text/white_space.h"

#include <algorithm>

namespace {
constexpr int kTitleLimit = 60;

qint64 idOf(const Question &q)
{
    // An unsaved question counts as id 0.
    return q.id.value_or(0);
}

QString oneLine(QString text)
{
    // The two-character break goes first, so one Windows line break becomes one space rather than
    // two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

bool sortedById(const QList<Question> &rows)
{
    for (qsizetype i = 1; i < rows.size(); ++i) {
        // Strictly increasing: duplicate ids, such as two unsaved questions at 0, fail and make
        // merge reset instead.
        if (idOf(rows.at(i - 1)) >= idOf(rows.at(i)))
            return false;
    }
    return true;
}
} // namespace

int QuestionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant QuestionListModel::data(const QModelIndex &index, int role) const
{
    // Invalid or foreign indexes give an empty variant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Question &q = m_shown.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return titleOf(q.content);
    case Qt::AccessibleTextRole: {
        const QString kind = q.isMultipleChoice() ? QStringLiteral("选择") : QStringLiteral("问答");
        const QString answer = hasAnswer(q) ? QStringLiteral("答案:%1").arg(oneLine(*q.correctAnswer))
                                            : QStringLiteral("预备区·缺答案");
        return QStringLiteral("%1·%2 %3 %4")
            .arg(QString::number(index.row() + 1), kind, titleOf(q.content), answer);
    }
    case IdRole:
        return idOf(q);
    case IsChoiceRole:
        return q.isMultipleChoice();
    case HasAnswerRole:
        return hasAnswer(q);
    case AnswerRole:
        // Trimmed and on one line; a null variant for the staging area.
        return hasAnswer(q) ? QVariant(oneLine(WhiteSpace::trim(*q.correctAnswer))) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> QuestionListModel::roleNames() const
{
    // Keeps Qt's default names, such as display, next to the custom roles.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "questionId");
    names.insert(IsChoiceRole, "isChoice");
    names.insert(HasAnswerRole, "hasAnswer");
    names.insert(AnswerRole, "answer");
    return names;
}

bool QuestionListModel::hasAnswer(const Question &question)
{
    // A missing answer and one of only white space both put the question in the staging area.
    return question.correctAnswer && !WhiteSpace::isBlank(*question.correctAnswer);
}

QString QuestionListModel::titleOf(const QString &content)
{
    // Only the start can show; a line break counts as one character, so 2 × 61 code units suffice.
    QString title = oneLine(content.left(2 * (kTitleLimit + 1)));
    if (title.size() <= kTitleLimit)
        return title;
    // E.g. a 70-character title keeps 60 and gets "…"; when the 60th code unit opens a surrogate
    // pair, 59 are kept.
    qsizetype cut = kTitleLimit;
    // Never half a character outside the basic plane.
    if (title.at(cut - 1).isHighSurrogate())
        --cut;
    return title.left(cut) + QStringLiteral("…");
}

QList<Question> QuestionListModel::filtered(const QList<Question> &all) const
{
    if (m_filter == All)
        return all;
    const bool formal = m_filter == Formal;
    QList<Question> rows;
    // Relies on m_formal already matching all, which setQuestions ensures by counting before it
    // filters.
    rows.reserve(formal ? m_formal : all.size() - m_formal);
    for (const Question &q : all) {
        if (hasAnswer(q) == formal)
            rows.append(q);
    }
    return rows;
}

void QuestionListModel::setQuestions(const QList<Question> &questions)
{
    m_all = questions;
    m_formal
        = int(std::count_if(m_all.cbegin(), m_all.cend(), [](const Question &q) { return hasAnswer(q); }));
    // A merge instead of a reset, so the view keeps its scroll position across reloads.
    merge(filtered(m_all));
}

void QuestionListModel::setFilter(int filter)
{
    // Out-of-range values go to the nearest filter, e.g. 5 becomes Staging and -1 becomes All.
    filter = std::clamp(filter, int(All), int(Staging));
    if (filter == m_filter)
        return;
    // A reset, since a new filter can change nearly every row.
    beginResetModel();
    m_filter = filter;
    m_shown = filtered(m_all);
    endResetModel();
}

void QuestionListModel::merge(const QList<Question> &rows)
{
    if (m_shown.isEmpty() || rows.isEmpty() || !sortedById(rows) || !sortedById(m_shown)) {
        beginResetModel();
        m_shown = rows;
        endResetModel();
        return;
    }
    // Both in id order: one pass announces the runs that went and came and the rows that changed.
    int r = 0;
    int i = 0;
    // r walks m_shown as it is edited and i walks rows; everything before r already equals rows
    // before i.
    while (i < rows.size() || r < m_shown.size()) {
        const auto goes = [&](int at) {
            // A shown row goes when its id is below the next incoming id or no incoming row is
            // left.
            return at < m_shown.size() && (i >= rows.size() || idOf(m_shown.at(at)) < idOf(rows.at(i)));
        };
        // E.g. shown ids 1, 2, 3, 5 and new ids 1, 3, 4, 5: id 2 is removed, 3 matches, 4 is
        // inserted before 5, and 5 matches.
        if (goes(r)) {
            int last = r;
            while (goes(last + 1))
                ++last;
            beginRemoveRows({}, r, last);
            m_shown.remove(r, last - r + 1);
            endRemoveRows();
            continue;
        }
        const auto comes = [&](int at) {
            return at < rows.size() && (r >= m_shown.size() || idOf(rows.at(at)) < idOf(m_shown.at(r)));
        };
        if (comes(i)) {
            int last = i;
            while (comes(last + 1))
                ++last;
            beginInsertRows({}, r, r + last - i);
            for (int k = i; k <= last; ++k)
                m_shown.insert(r + k - i, rows.at(k));
            endInsertRows();
            r += last - i + 1;
            i = last + 1;
            continue;
        }
        // Same id on both sides: the row is replaced and announced only when its contents differ.
        if (!(m_shown.at(r) == rows.at(i))) {
            m_shown[r] = rows.at(i);
            Q_EMIT dataChanged(index(r), index(r));
        }
        ++r;
        ++i;
    }
    // Equal now: share the load's rows instead of keeping a copy.
    m_shown = rows;
}

int QuestionListModel::rowOf(qint64 id) const
{
    // The binary search assumes id order; the check below confirms the hit.
    const auto it = std::lower_bound(m_shown.cbegin(), m_shown.cend(), id,
                                     [](const Question &q, qint64 value) { return idOf(q) < value; });
    if (it != m_shown.cend() && idOf(*it) == id)
        return int(it - m_shown.cbegin());
    // Rows out of id order (not from the store) are searched one by one.
    for (int row = 0; row < m_shown.size(); ++row) {
        if (idOf(m_shown.at(row)) == id)
            return row;
    }
    return -1;
}

QList<qint64> QuestionListModel::stagingIds() const
{
    QList<qint64> ids;
    // Walks m_all, so the current filter has no effect.
    for (const Question &q : m_all) {
        if (!hasAnswer(q))
            ids.append(idOf(q));
    }
    return ids;
}
