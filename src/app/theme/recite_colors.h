#pragma once

#include <QColor>

/// Colours of recitation: blanks, comparisons, ratings and mastery. Text on a coloured ground keeps a
/// contrast of at least 4.5:1, so long answers stay readable; green still means found and red missed.
struct ReciteColors
{
    static constexpr QColor Amber { 0xFF, 0xC1, 0x07 };

    // White boxes: the page itself is a light grey.
    static constexpr QColor ParagraphBox { 0xFF, 0xFF, 0xFF };
    static constexpr QColor LineBox { 0xFF, 0xFF, 0xFF };
    static constexpr QColor BoxBorder { 0xE1, 0xE8, 0xE7 };
    static constexpr QColor Ink { 0x33, 0x33, 0x33 };
    static constexpr QColor Marker { 0x75, 0x75, 0x75 };

    static constexpr QColor RightText { 0x1B, 0x5E, 0x20 };
    static constexpr QColor RightGround { 0xC8, 0xE6, 0xC9 };
    static constexpr QColor WrongText { 0xB7, 0x1C, 0x1C };
    static constexpr QColor WrongGround { 0xFF, 0xCD, 0xD2 };
    static constexpr QColor Revealed { 0xE6, 0x51, 0x00 };
    static constexpr QColor SlotGround { 0xE0, 0xF2, 0xF1 };

    static constexpr QColor RememberedGround { 0xE8, 0xF5, 0xE9 };
    static constexpr QColor ForgottenGround { 0xFF, 0xEB, 0xEE };

    static constexpr QColor MasteryRed { 0xF4, 0x43, 0x36 };
    static constexpr QColor MasteryOrange { 0xFF, 0x98, 0x00 };
    static constexpr QColor MasteryGreen { 0x4C, 0xAF, 0x50 };
};
