/*
 * Builds one page of the blank-fill quiz mode and turns blank tokens into the runs its single
 * FlowTextView draws. The constructor lays out, top to bottom, the question header, the hint-level
 * chips, the hint line with the shuffle button, the blank paragraphs, the rating buttons and
 * banner, an optional explanation and the mode switch. The page keeps no quiz state: choices leave
 * as signals (levelChosen, shuffleRequested, slotActivated, rated, reRateRequested), and the owner
 * feeds back new runs through setParagraphs or setParagraph and the rating through showRating. The
 * focus helpers let keyboard handling move between slots, the rating buttons and the chips.
 */
#include "blank_fill_page.h"

#include "models/question.h"
#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/metrics.h"
#include "theme/recite_colors.h"
#include "theme/theme.h"
#include "widgets/explanation_view.h"
#include "widgets/icon_label.h"
#include "widgets/ui_parts.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using QuizParts::withKey;

namespace {
// One chip in the hint-level row: the level emitted when the chip is clicked and the text it
// shows.
struct LevelInfo
{
    int level;
    QString label;
};

// Chip order differs from level order: the two clause-hiding levels sit at the ends of the middle.
const LevelInfo kLevelChips[] = {
    { 0, QStringLiteral("全遮") },     { 1, QStringLiteral("首句提示") }, { 2, QStringLiteral("挖空多") },
    { 4, QStringLiteral("首字提示") }, { 3, QStringLiteral("挖空少") },
};

// A push button with a white icon; its object name is what styles it as the filled rating button.
QPushButton *filledButton(const QString &icon, const QString &text, const QString &objectName)
{
    auto *b = new QPushButton(Icons::icon(icon, Colors::White, 20), text);
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
} // namespace

// The pager is passed to QuizPage as the page's parent. Nothing is filled in here: the blank view
// stays empty until setParagraphs, and both the rating buttons and the banner stay visible until
// showRating picks one.
BlankFillPage::BlankFillPage(const Question &question, int position, bool reviewed, int hintLevel,
                             bool hasBlanks, QWidget *pager)
    : QuizPage(QuizPage::Blank, pager)
{
    QVBoxLayout *col = column();
    addQuestionHeader(question, position, reviewed);

    auto *chips = new QWidget;
    chips->setObjectName(QStringLiteral("levelChips"));
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);
    auto *group = new QButtonGroup(chips);
    for (const LevelInfo &info : kLevelChips) {
        auto *chip = new QPushButton(info.label, chips);
        chip->setObjectName(QStringLiteral("levelChip"));
        chip->setProperty("level", info.level);
        chip->setCheckable(true);
        // Only the chip whose level equals hintLevel starts checked; a hintLevel that matches no
        // chip leaves all of them unchecked. The QButtonGroup keeps at most one chip checked
        // afterwards.
        chip->setChecked(info.level == hintLevel);
        chip->setCursor(Qt::PointingHandCursor);
        group->addButton(chip);
        chipRow->addWidget(chip);
        // The level is copied into the lambda so that each chip emits its own level rather than
        // the loop variable.
        const int level = info.level;
        connect(chip, &QPushButton::clicked, this, [this, level] { Q_EMIT levelChosen(level); });
    }
    chipRow->addStretch(1);
    col->addWidget(chips);

    auto *hintRow = new QHBoxLayout;
    QLabel *hint = textLabel(QStringLiteral("点空格凭记忆默写，写错字判错（考试标准）"), 12, QFont::Normal,
                             Colors::TextSecondary);
    hint->setWordWrap(true);
    hintRow->addWidget(hint, 1);
    auto *shuffle
        = new QPushButton(Icons::icon(QStringLiteral("shuffle"), Colors::Teal, 18), QStringLiteral("换一组"));
    shuffle->setObjectName(QStringLiteral("shuffleBlanks"));
    shuffle->setProperty("variant", QStringLiteral("text"));
    shuffle->setToolTip(withKey(QStringLiteral("换一组"), QStringLiteral("S")));
    shuffle->setCursor(Qt::PointingHandCursor);
    connect(shuffle, &QPushButton::clicked, this, &BlankFillPage::shuffleRequested);
    hintRow->addWidget(shuffle);
    col->addLayout(hintRow);

    // Without blanks the note is shown, but the text view below is still built, so the blanks()
    // and focus calls always have a view to work on.
    if (!hasBlanks) {
        QLabel *none = textLabel(QStringLiteral("这道题没有答案可以挖空"), Metrics::Small, QFont::Normal,
                                 Colors::TextSecondary);
        none->setObjectName(QStringLiteral("noBlanks"));
        col->addWidget(none);
    }
    m_blanks = new FlowTextView;
    m_blanks->setObjectName(QStringLiteral("blankParagraphs"));
    m_blanks->setTextFont(Theme::font(17));
    m_blanks->setLineHeight(1.7);
    m_blanks->setBoxes(ReciteColors::ParagraphBox, ReciteColors::BoxBorder);
    // Splits the packed slot number back into its two parts. For example, slot 131077 (2 << 16 |
    // 5) gives paragraph 2, token 5. This holds only while the token index is below 65536.
    connect(m_blanks, &FlowTextView::slotActivated, this,
            [this](int slot) { Q_EMIT slotActivated(slot >> 16, slot & 0xFFFF); });
    col->addWidget(m_blanks);

    // Rating: two buttons, or the banner with "重评".
    m_rateButtons = new QWidget;
    m_rateButtons->setObjectName(QStringLiteral("rateButtons"));
    auto *rateRow = new QHBoxLayout(m_rateButtons);
    rateRow->setContentsMargins(0, 4, 0, 0);
    rateRow->setSpacing(12);
    m_remembered
        = filledButton(QStringLiteral("check"), QStringLiteral("记住了"), QStringLiteral("rememberedButton"));
    m_remembered->setToolTip(withKey(QStringLiteral("记住了"), QStringLiteral("Y")));
    QPushButton *forgotten
        = filledButton(QStringLiteral("close"), QStringLiteral("没记住"), QStringLiteral("forgottenButton"));
    forgotten->setToolTip(withKey(QStringLiteral("没记住"), QStringLiteral("N")));
    rateRow->addWidget(m_remembered, 1);
    rateRow->addWidget(forgotten, 1);
    connect(m_remembered, &QPushButton::clicked, this, [this] { Q_EMIT rated(true); });
    connect(forgotten, &QPushButton::clicked, this, [this] { Q_EMIT rated(false); });
    col->addWidget(m_rateButtons);

    m_banner = new QFrame;
    m_banner->setObjectName(QStringLiteral("ratingBanner"));
    m_banner->setAttribute(Qt::WA_StyledBackground);
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(14, 6, 6, 6);
    bannerRow->setSpacing(8);
    m_bannerIcon = new IconLabel(QStringLiteral("check_circle"), 22, Colors::Green);
    m_bannerText = textLabel(QString(), Metrics::Small, QFont::Medium, Colors::Text);
    m_bannerText->setObjectName(QStringLiteral("ratingBannerText"));
    m_bannerText->setWordWrap(true);
    m_reRate = new QPushButton(QStringLiteral("重评"));
    m_reRate->setObjectName(QStringLiteral("reRateButton"));
    m_reRate->setProperty("variant", QStringLiteral("text"));
    m_reRate->setToolTip(withKey(QStringLiteral("重评"), QStringLiteral("R")));
    m_reRate->setCursor(Qt::PointingHandCursor);
    connect(m_reRate, &QPushButton::clicked, this, &BlankFillPage::reRateRequested);
    bannerRow->addWidget(m_bannerIcon);
    bannerRow->addWidget(m_bannerText, 1);
    bannerRow->addWidget(m_reRate);
    col->addWidget(m_banner);

    // Shown with the rating, once the student has checked the answer against memory.
    if (const QString why = question.explanation.value_or(QString()).trimmed(); !why.isEmpty()) {
        m_explanation = new ExplanationView(why);
        m_explanation->hide();
        col->addWidget(m_explanation);
    }

    col->addWidget(modeSwitchRow(QuizMode::Blank, { QuizMode::Voice, QuizMode::Keyboard }));
    col->addStretch(1);
}

// Makes one run per token, in token order. Plain text uses the ink colour; a blank is looked up
// through stateOf. With no state it becomes a fillable slot numbered by slotOf. Correct and Wrong
// get their own text and ground colours. Any other state is drawn as revealed text with the
// boolean field set. The last field of each run is the tag that names its kind.
FlowBlock BlankFillPage::paragraphRuns(const BlankParagraph &tokens, int paragraph,
                                       const std::function<std::optional<BlankState>(int token)> &stateOf)
{
    FlowBlock runs;
    runs.reserve(tokens.size());
    for (int t = 0; t < tokens.size(); ++t) {
        const BlankToken &token = tokens.at(t);
        if (!token.isBlank) {
            runs.append({ token.text, ReciteColors::Ink, {}, {}, false, QStringLiteral("text") });
            continue;
        }
        const std::optional<BlankState> state = stateOf(t);
        if (!state) {
            // As wide as the hidden text: one invisible ideograph per character. Not U+3000: white
            // space at a line's end hangs past the edge instead of wrapping with the slot.
            runs.append({ QString(token.text.size(), QChar(0x4E00)), Qt::transparent,
                          ReciteColors::SlotGround, Colors::Teal, false, QStringLiteral("slot"),
                          slotOf(paragraph, t) });
        } else if (*state == BlankState::Correct) {
            runs.append({ token.text,
                          ReciteColors::RightText,
                          ReciteColors::RightGround,
                          {},
                          false,
                          QStringLiteral("correct") });
        } else if (*state == BlankState::Wrong) {
            runs.append({ token.text,
                          ReciteColors::WrongText,
                          ReciteColors::WrongGround,
                          {},
                          false,
                          QStringLiteral("wrong") });
        } else {
            runs.append({ token.text, ReciteColors::Revealed, {}, {}, true, QStringLiteral("revealed") });
        }
    }
    return runs;
}

void BlankFillPage::setParagraphs(const QList<FlowBlock> &paragraphs)
{
    m_blanks->setBlocks(paragraphs);
}

void BlankFillPage::setParagraph(int paragraph, const FlowBlock &runs)
{
    m_blanks->setBlock(paragraph, runs);
}

// With nullopt the two rating buttons show, and the banner and explanation hide. With true or
// false the banner replaces the buttons, with a green check or a red error icon and the matching
// text. The "passed" style property lets the style sheet colour the banner.
void BlankFillPage::showRating(std::optional<bool> passed)
{
    m_rateButtons->setVisible(!passed);
    m_banner->setVisible(bool(passed));
    if (m_explanation)
        m_explanation->setVisible(bool(passed));
    if (!passed)
        return;
    m_bannerIcon->setIcon(*passed ? QStringLiteral("check_circle") : QStringLiteral("error"),
                          *passed ? Colors::Green : Colors::Red);
    m_bannerText->setText(*passed ? QStringLiteral("已记牢，已排入复习计划")
                                  : QStringLiteral("已标记生疏，明天再来一遍"));
    Theme::setStyleProperty(m_banner, "passed", *passed);
}

// Slot numbers compare in (paragraph, token) order because the paragraph sits in the high bits.
// The first id in slotIds() order above the given position therefore receives focus. When there is
// none, focus goes to "记住了" if the rating buttons are shown, and otherwise to the page itself.
void BlankFillPage::focusAfter(int paragraph, int token)
{
    for (int slot : m_blanks->slotIds()) {
        if (slot > slotOf(paragraph, token)) {
            m_blanks->focusSlot(slot);
            return;
        }
    }
    // isVisibleTo checks visibility relative to this page, so the result is right even before the
    // page itself is on screen.
    if (m_remembered->isVisibleTo(this))
        m_remembered->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void BlankFillPage::focusRating()
{
    m_remembered->setFocus(Qt::OtherFocusReason);
}

void BlankFillPage::focusReRate()
{
    m_reRate->setFocus(Qt::OtherFocusReason);
}

// Every chip whose level property matches gets focus in turn. If no chip matches, the focus stays
// where it was.
void BlankFillPage::focusLevelChip(int level)
{
    for (QPushButton *chip : findChildren<QPushButton *>(QStringLiteral("levelChip"))) {
        if (chip->property("level").toInt() == level)
            chip->setFocus(Qt::OtherFocusReason);
    }
}

// Focus goes to the first blank slot if any remain; otherwise to "记住了" while the page is still
// unrated; otherwise to the page itself.
void BlankFillPage::focusStart()
{
    if (const QList<int> slots = m_blanks->slotIds(); !slots.isEmpty()) {
        m_blanks->focusSlot(slots.first());
        return;
    }
    if (m_rateButtons->isVisibleTo(this)) {
        m_remembered->setFocus(Qt::OtherFocusReason);
        return;
    }
    setFocus(Qt::OtherFocusReason);
}
