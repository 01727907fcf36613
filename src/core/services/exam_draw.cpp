/*
 * Draws an exam by splitting the pool into preferred questions (in the wrong book, or never
 * practised) and the rest, shuffling both, and filling the count from the preferred ones before
 * the rest. The pick is shuffled once more so that the preferred ones are not grouped at the
 * front.
 */
#include "exam_draw.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {
// Fisher–Yates: each position, from the last down, swaps with a uniformly chosen position at or
// before it.
void shuffle(QList<Question> &list, QRandomGenerator &rng)
{
    for (qsizetype i = list.size() - 1; i > 0; --i)
        std::swap(list[i], list[qsizetype(rng.bounded(quint64(i + 1)))]);
}
} // namespace

QList<Question> ExamDraw::draw(const QList<Question> &pool, int count, const QSet<qint64> &practised,
                               const QSet<qint64> &inWrongBook, QRandomGenerator &rng)
{
    QList<Question> wanted;
    QList<Question> rest;
    for (const Question &q : pool) {
        // A question without an id is looked up as id 0.
        const qint64 id = q.id.value_or(0);
        if (inWrongBook.contains(id) || !practised.contains(id))
            wanted.append(q);
        else
            rest.append(q);
    }
    shuffle(wanted, rng);
    shuffle(rest, rng);
    if (count <= 0 || count >= pool.size()) {
        wanted.append(rest);
        shuffle(wanted, rng);
        return wanted;
    }
    QList<Question> drawn = wanted.mid(0, count);
    drawn.append(rest.mid(0, count - drawn.size()));
    // The preferred ones must not all come first.
    shuffle(drawn, rng);
    return drawn;
}
