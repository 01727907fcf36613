#pragma once

/// The ways of answering in a recitation; the number is the index callers pass as the initial mode.
enum class QuizMode
{
    Voice = 0,
    Blank = 1,
    Keyboard = 2,
};
