/*
 * Builds a read-only, scrollable view of one wrong-book entry from the item passed in at
 * construction: status and subject chips, the question, its options in key order, the correct
 * answer, the student's answer, an optional explanation, the subject and the date it was added.
 * Nothing is read again from the store, so the page shows the entry as it was handed over. While
 * the entry is not mastered, a button and both Ctrl+Return and Ctrl+Enter call markMastered.
 * markMastered writes the new status, refreshes the app state, reports the result in a snack bar
 * and pops back to the previous screen.
 */
#include "wrong_detail_screen.h"

#include "app_state.h"
#include "screens/wrong_labels.h"
#include "services/grade_service.h"
#include "store/database_service.h"
#include "store_action.h"
#include "text/format_date.h"
#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/app_bar.h"
#include "widgets/chip.h"
#include "widgets/explanation_view.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"
#include "widgets/ui_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QLabel *selectableLabel(const QString &text, int size, QFont::Weight weight, const QColor &color,
                        const QString &objectName, QWidget *parent)
{
    // Word wrap and mouse selection let a long question or option be read in full and copied; the
    // object name lets the label be found by name.
    QLabel *l = textLabel(text, size, weight, color, parent);
    l->setObjectName(objectName);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

/// A pale panel holding one line of coloured text.
QLabel *panel(const QString &text, const QColor &ink, const QColor &ground, const QString &objectName,
              QWidget *parent)
{
    QLabel *l = tintedBox(text, ink, ground, { 12, 14 }, objectName, parent);
    // Replaces the font of the box that tintedBox built with the body size at medium weight.
    l->setFont(Theme::font(Metrics::Body, QFont::Medium));
    return l;
}
} // namespace

WrongDetailScreen::WrongDetailScreen(const WrongQuestionItem &item, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
{
    setObjectName(QStringLiteral("wrongDetailScreen"));
    auto *bar = new AppBar(QStringLiteral("错题详情"), this);
    bar->setBackVisible(true);
    QVBoxLayout *root = screenFrame(this, bar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("wrongDetailScroll"));
    scroll->setProperty("focusRing", false);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(Metrics::PagePadding, Metrics::PagePadding, Metrics::PagePadding, 24);
    col->setSpacing(12);

    // The status picks both chip colours here and, further down, whether the mark button and its
    // shortcuts exist at all.
    const bool mastered = item.status == WrongStatus::Mastered;
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    auto *status
        = new Chip({}, WrongLabels::status(item.status), mastered ? Colors::GreenPale : Colors::RedPale,
                   mastered ? Colors::GreenDark : Colors::RedDark, content);
    status->setObjectName(QStringLiteral("detailStatusChip"));
    auto *subject = new Chip({}, item.subjectName, QColor(0xEE, 0xEE, 0xEE), Colors::GreyDark, content);
    subject->setObjectName(QStringLiteral("detailSubjectChip"));
    chips->addWidget(status);
    chips->addWidget(subject);
    chips->addStretch(1);
    col->addLayout(chips);

    col->addWidget(selectableLabel(item.content, Metrics::TitleLarge, QFont::Medium, Colors::Text,
                                   QStringLiteral("detailContent"), content));

    // `options` is optional: a missing map and an empty map both skip the whole options block,
    // heading included.
    if (item.options && !item.options->isEmpty()) {
        col->addSpacing(4);
        col->addWidget(selectableLabel(QStringLiteral("选项"), Metrics::Body, QFont::DemiBold, Colors::Text,
                                       QStringLiteral("detailOptionsHeading"), content));
        QList<OptionMap::Entry> options = item.options->entries();
        // Sorted by key so the options appear in ascending key order whatever order entries()
        // returns; stable_sort keeps entries with equal keys in their original order.
        std::stable_sort(
            options.begin(), options.end(),
            [](const OptionMap::Entry &a, const OptionMap::Entry &b) { return a.first < b.first; });
        for (const OptionMap::Entry &o : std::as_const(options))
            col->addWidget(selectableLabel(QStringLiteral("%1. %2").arg(o.first, o.second), Metrics::Body,
                                           QFont::Normal, Colors::Text, QStringLiteral("detailOption"),
                                           content));
        col->addSpacing(4);
    }

    // The stored letters with their options' texts, as the options above list them ("B. 北京").
    const QString correct = !item.correctAnswer ? QStringLiteral("无")
        : item.isMultipleChoice() ? GradeService::rightAnswerText(item.options, item.correctAnswer)
                                  : *item.correctAnswer;
    // The correct answer shows 无 when none is stored; a multiple-choice item expands its letters
    // through GradeService; any other kind shows the stored text unchanged.
    col->addWidget(panel(QStringLiteral("正确答案：%1").arg(correct), Colors::GreenDark, Colors::GreenPale,
                         QStringLiteral("detailCorrect"), content));
    // A missing answer and an empty one both show 未作答.
    const QString mine = item.userAnswer.value_or(QString());
    col->addWidget(
        panel(QStringLiteral("我当时的答案：%1").arg(mine.isEmpty() ? QStringLiteral("未作答") : mine),
              Colors::RedDark, Colors::RedPale, QStringLiteral("detailMyAnswer"), content));
    // The explanation is trimmed first, so one made only of whitespace adds no ExplanationView.
    if (const QString why = item.explanation.value_or(QString()).trimmed(); !why.isEmpty())
        col->addWidget(new ExplanationView(why, content));

    col->addWidget(selectableLabel(QStringLiteral("所属科目：%1").arg(item.subjectName), Metrics::Small,
                                   QFont::Normal, Colors::TextSecondary, QStringLiteral("detailSubject"),
                                   content));
    col->addWidget(selectableLabel(QStringLiteral("加入Tarnvik：%1").arg(formatDate(item.addedAt)),
                                   Metrics::Small, QFont::Normal, Colors::TextSecondary,
                                   QStringLiteral("detailAddedAt"), content));

    // A mastered entry gets neither the button nor the shortcuts, so Ctrl+Enter does nothing on
    // its page.
    if (!mastered) {
        col->addSpacing(8);
        auto *mark = new QPushButton(Icons::icon(QStringLiteral("verified"), Colors::White, 20),
                                     QStringLiteral("标记已掌握"), content);
        mark->setObjectName(QStringLiteral("markMasteredButton"));
        mark->setCursor(Qt::PointingHandCursor);
        connect(mark, &QPushButton::clicked, this, &WrongDetailScreen::markMastered);
        col->addWidget(mark);
        for (const QKeySequence &keys :
             { QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter) }) {
            auto *shortcut = new QShortcut(keys, this);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, this, &WrongDetailScreen::markMastered);
        }
    }
    col->addStretch(1);
    scroll->setWidget(content);
    root->addWidget(scroll, 1);
    // Arrow keys scroll; Enter does not mark by accident right after the list's Enter opened this.
    setFocusProxy(scroll);
}

void WrongDetailScreen::markMastered()
{
    // The QPointer lets the code find out after the store call and the refresh whether this screen
    // still exists before touching it again.
    QPointer<WrongDetailScreen> self(this);
    // When the store action reports failure, the method stops here: no refresh, no snack bar and
    // no navigation.
    if (!runStoreAction(this, QStringLiteral("标记"),
                        [&] { DatabaseService::instance().updateWrongStatus(m_item.id); }))
        return;
    // Stored: the counts follow even if this screen is gone by now.
    const QString refreshError = AppState::instance().tryRefresh();
    // Everything below uses this screen as the parent of the snack bar and to find the navigator,
    // so a screen that is gone stops here.
    if (!mounted(self))
        return;
    Navigator *nav = Navigator::of(this);
    // A refresh error does not undo the mark: the snack bar reports the load failure, and the
    // screen still pops because the status is already stored.
    showSnackBar(this,
                 refreshError.isEmpty() ? QStringLiteral("已标记为掌握")
                                        : QStringLiteral("加载失败: %1").arg(refreshError));
    // Without a navigator the screen stays open, with the snack bar shown.
    if (nav)
        nav->pop();
}
