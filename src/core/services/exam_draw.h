#pragma once

#include "models/question.h"

#include <QList>
#include <QSet>

class QRandomGenerator;

/// The questions of one exam, drawn from a subject's choice questions.
namespace ExamDraw {
/// The sizes an exam offers; 0 stands for every question ("全部").
inline constexpr int Sizes[] = { 20, 50, 100, 0 };

/// `count` questions of `pool` in a random order, or all of them (shuffled) when `count` is 0 or
/// not smaller than the pool. Questions never practised and questions in the wrong book are drawn
/// first; the rest only fill what they leave.
QList<Question> draw(const QList<Question> &pool, int count, const QSet<qint64> &practised,
                     const QSet<qint64> &inWrongBook, QRandomGenerator &rng);
} // namespace ExamDraw
