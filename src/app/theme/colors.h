#pragma once

#include <QColor>

/// Every colour of the app. Teal is the accent; red marks wrong answers and green correct ones.
struct Colors
{
    static constexpr QColor Teal { 0x00, 0x96, 0x88 };
    static constexpr QColor TealDark { 0x00, 0x79, 0x6B };
    static constexpr QColor TealLight { 0xB2, 0xDF, 0xDB };
    static constexpr QColor TealTint { 0xE0, 0xF2, 0xF1 };
    static constexpr QColor Red { 0xF4, 0x43, 0x36 };
    static constexpr QColor Green { 0x4C, 0xAF, 0x50 };
    static constexpr QColor DeepOrange { 0xFF, 0x57, 0x22 };
    static constexpr QColor Orange { 0xFF, 0x98, 0x00 };
    static constexpr QColor Indigo { 0x3F, 0x51, 0xB5 };
    static constexpr QColor Purple { 0x9C, 0x27, 0xB0 };
    static constexpr QColor BlueGrey { 0x60, 0x7D, 0x8B };
    static constexpr QColor White { 0xFF, 0xFF, 0xFF };
    // Tags and answer panels: a strong ink on a pale ground of the same hue.
    static constexpr QColor RedDark { 0xC6, 0x28, 0x28 };
    static constexpr QColor RedPale { 0xFF, 0xEB, 0xEE };
    static constexpr QColor GreenDark { 0x2E, 0x7D, 0x32 };
    static constexpr QColor GreenPale { 0xE8, 0xF5, 0xE9 };
    static constexpr QColor YellowDark { 0xA1, 0x6B, 0x00 };
    static constexpr QColor YellowPale { 0xFF, 0xF8, 0xE1 };

    static constexpr QColor Text { 0x1D, 0x1F, 0x1F };
    static constexpr QColor TextSecondary { 0x75, 0x75, 0x75 };
    static constexpr QColor Grey { 0x9E, 0x9E, 0x9E };
    static constexpr QColor GreyLight { 0xE0, 0xE0, 0xE0 };
    static constexpr QColor GreyDark { 0x61, 0x61, 0x61 };
    /// The running text of dialogs, a little softer than Text.
    static constexpr QColor TextBody { 0x42, 0x42, 0x42 };

    static constexpr QColor Page { 0xF3, 0xF7, 0xF6 };
    static constexpr QColor Outside { 0xE4, 0xEA, 0xE9 };
    static constexpr QColor Card { 0xFF, 0xFF, 0xFF };
    static constexpr QColor CardBorder { 0xE1, 0xE8, 0xE7 };
    static constexpr QColor Divider { 0xE6, 0xEB, 0xEA };
    static constexpr QColor Hover { 0xEE, 0xF6, 0xF5 };
    static constexpr QColor Pressed { 0xDD, 0xEE, 0xEC };
    static constexpr QColor Scrim { 0x00, 0x00, 0x00, 0x66 };
};
