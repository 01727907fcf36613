/*
 * Offers, in a BottomSheet, the sizes from ExamDraw::Sizes that are smaller than the number of
 * questions available. The size chosen last time gets the initial focus, and a new choice is
 * stored in Preferences.
 */
#include "exam_size_sheet.h"

#include "bottom_sheet.h"
#include "list_tile.h"
#include "platform/preferences.h"
#include "services/exam_draw.h"
#include "theme/colors.h"

namespace {
const QString kLastSize = QStringLiteral("exam_question_count");
} // namespace

std::optional<int> askExamSize(QWidget *context, int available)
{
    // When the first size already covers every available question, 0 ("all") is returned without
    // showing a sheet.
    if (available <= ExamDraw::Sizes[0])
        return 0;
    auto *sheet = new BottomSheet(context, QStringLiteral("这次考多少题？"));
    sheet->setObjectName(QStringLiteral("examSizeSheet"));
    // With nothing stored yet, the first size counts as the last choice.
    const int last = Preferences::getInt(kLastSize, ExamDraw::Sizes[0]);
    ListTile *focused = nullptr;
    for (const int size : ExamDraw::Sizes) {
        if (size >= available)
            continue;
        // A size of 0 stands for all questions; it passes the filter whenever more than zero
        // questions are available.
        const bool all = size == 0;
        ListTile *tile = sheet->addEntry({ size, all ? QStringLiteral("done_all") : QStringLiteral("list"),
                                           Colors::Orange,
                                           all ? QStringLiteral("全部") : QStringLiteral("%1 题").arg(size),
                                           all ? QStringLiteral("共 %1 题").arg(available)
                                               : QStringLiteral("随机抽取，没练过的和错题优先"),
                                           QStringLiteral("examSize") });
        tile->setProperty("examSize", size);
        // If the stored size is no longer offered, no tile matches it and the sheet starts at its
        // first entry.
        if (size == last)
            focused = tile;
    }
    // Enter takes the last choice again; without one the sheet starts at its first entry.
    if (focused)
        sheet->setInitialFocus(focused);
    const std::optional<QVariant> chosen = sheet->run();
    if (!chosen)
        return std::nullopt;
    // The choice is stored as returned, with 0 meaning all.
    Preferences::setValue(kLastSize, chosen->toInt());
    return chosen->toInt();
}
