#pragma once

#include <optional>

class QWidget;

/// Asks how many questions an exam over `available` questions should have: "20 题", "50 题",
/// "100 题" (those below `available`) or "全部". The last choice is remembered and offered first.
/// Returns the count (0 for all), or none when dismissed. With 20 questions or fewer nothing is
/// asked and all of them are taken.
std::optional<int> askExamSize(QWidget *context, int available);
