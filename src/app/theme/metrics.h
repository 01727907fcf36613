/*
 * Fixed sizes of the app in device-independent pixels: type sizes from 20 down to 13, corner
 * radius, control heights and spacing, and the window's start and minimum size and widest content
 * column.
 */
#pragma once

/// Sizes in device-independent pixels.
struct Metrics
{
    static constexpr int TitleLarge = 20;
    static constexpr int TitleMedium = 18;
    static constexpr int Body = 16;
    static constexpr int Small = 14;
    static constexpr int Caption = 13;

    static constexpr int Radius = 12;
    static constexpr int ButtonHeight = 48;
    static constexpr int FieldPadding = 12;
    static constexpr int AppBarHeight = 56;
    static constexpr int PagePadding = 16;
    static constexpr int Gap = 12;
    static constexpr int IconSize = 24;
    static constexpr int ScrollBarWidth = 8;

    static constexpr int WindowWidth = 480;
    static constexpr int WindowHeight = 860;
    static constexpr int WindowMinWidth = 360;
    static constexpr int WindowMinHeight = 560;
    static constexpr int ContentMaxWidth = 760;
};
