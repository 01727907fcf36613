/*
 * Builds the parts of a recitation page: a scrolling column that holds a question header (number,
 * mastery tag, review mark, stem) and a row of buttons for switching the answering mode. A stem is
 * drawn by a flow text view whose runs come from splitting the text at empty full-width bracket
 * pairs. The page keeps the review mark and finds its mastery tags by name, so the screen can
 * update both after a review. Clicks on the mode buttons leave the page as switchRequested.
 */
#include "quiz_page.h"

#include "models/question.h"
#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/flow_text_view.h"
#include "widgets/icon_label.h"
#include "widgets/mastery_tag.h"
#include "widgets/ui_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
struct ModeInfo
{
    QString label;
    QString icon;
    QString objectName;
};

// Keyboard breaks out to the shared return after the switch, which also covers any other value.
ModeInfo modeInfo(QuizMode mode)
{
    switch (mode) {
    case QuizMode::Voice:
        return { QStringLiteral("语音背诵"), QStringLiteral("mic"), QStringLiteral("switchToVoice") };
    case QuizMode::Blank:
        return { QStringLiteral("挖空填空"), QStringLiteral("blur_on"), QStringLiteral("switchToBlank") };
    case QuizMode::Keyboard:
        break;
    }
    return { QStringLiteral("键盘输入"), QStringLiteral("keyboard"), QStringLiteral("switchToKeyboard") };
}

/// "（　　　）" for every empty pair of full-width brackets: the blank of a fill-in question.
QList<FlowRun> stemRuns(const QString &text)
{
    // The brackets may hold nothing or only whitespace, ideographic, no-break or zero-width
    // no-break spaces, and every such pair counts as a blank; the pattern is static, so it is
    // compiled once.
    static const QRegularExpression blank(QStringLiteral("（[\\s\\x{3000}\\x{00A0}\\x{FEFF}]*）"));
    const QStringList pieces = text.split(blank);
    // No blank was found, so the whole text becomes one plain run.
    if (pieces.size() == 1)
        return { { text, Colors::Text, {}, {}, false, QStringLiteral("plain") } };
    QList<FlowRun> runs;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // A blank at the start or end, or two blanks in a row, leaves an empty piece that gets no
        // run; e.g. "A（ ）B（）" splits into "A", "B" and "" and yields A, blank, B, blank.
        if (!pieces.at(i).isEmpty())
            runs.append({ pieces.at(i), Colors::Text, {}, {}, false, QStringLiteral("plain") });
        // A blank goes between each pair of neighbouring pieces, so n pieces give n-1 blanks, all
        // drawn with three ideographic spaces whatever the source held.
        if (i + 1 < pieces.size())
            runs.append({ QStringLiteral("（\u3000\u3000\u3000）"),
                          Colors::Teal,
                          {},
                          Colors::Teal,
                          true,
                          QStringLiteral("stemBlank") });
    }
    return runs;
}
} // namespace

namespace QuizParts {

QString withKey(const QString &text, const QString &key)
{
    return QStringLiteral("%1 (%2)").arg(text, key);
}

QWidget *stemView(const QString &text, int fontSize)
{
    auto *view = new FlowTextView;
    view->setTextFont(Theme::font(fontSize));
    view->setLineHeight(1.6);
    view->setRuns(stemRuns(text));
    return view;
}
} // namespace QuizParts

QuizPage::QuizPage(Kind kind, QWidget *pager)
    : ScrollPage(pager)
    , m_kind(kind)
    , m_content(ScrollPage::content())
    , m_column(ScrollPage::column())
{
    setObjectName(QStringLiteral("quizPage"));
    // At the pager's size from the start: a first layout at a default size would be thrown away.
    resize(pager->size());
    m_column->setSpacing(Metrics::Gap);
    setPadding(Metrics::PagePadding, Metrics::PagePadding, Metrics::PagePadding, 24);
}

void QuizPage::addQuestionHeader(const Question &question, int position, bool reviewed)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // The stored question number comes first; without one the position counts from one, so
    // position 0 shows as 第1题.
    QLabel *number = textLabel(
        QStringLiteral("第%1题").arg(question.questionNumber.value_or(QString::number(position + 1))),
        Metrics::Caption, QFont::Normal, Colors::TextSecondary);
    number->setObjectName(QStringLiteral("questionNumber"));
    row->addWidget(number);
    auto *mastery = new MasteryTag(question.mastery);
    mastery->setObjectName(QStringLiteral("masteryTag"));
    row->addWidget(mastery);

    auto *mark = new QWidget;
    mark->setObjectName(QStringLiteral("reviewedMark"));
    auto *markRow = new QHBoxLayout(mark);
    markRow->setContentsMargins(0, 0, 0, 0);
    markRow->setSpacing(2);
    markRow->addWidget(new IconLabel(QStringLiteral("check_circle"), 16, Colors::Green));
    markRow->addWidget(textLabel(QStringLiteral("已排入复习"), 12, QFont::Normal, Colors::Green));
    // The mark is built hidden when the question is not yet reviewed, so showReviewed can reveal
    // it later without rebuilding the header.
    mark->setVisible(reviewed);
    row->addWidget(mark);
    row->addStretch(1);
    m_column->addLayout(row);
    // Only the last header's mark is kept, and showReviewed acts on that one.
    m_reviewedMark = mark;

    QWidget *stem = QuizParts::stemView(question.content);
    stem->setObjectName(QStringLiteral("questionStem"));
    m_column->addWidget(stem);
}

QWidget *QuizPage::modeSwitchRow(QuizMode current, const QList<QuizMode> &modes)
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("modeSwitchRow"));
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(10);
    for (QuizMode mode : modes) {
        // Voice never gets a button here, so the row holds only the typed modes.
        if (mode == QuizMode::Voice)
            continue;
        const ModeInfo info = modeInfo(mode);
        auto *b = new QPushButton(Icons::icon(info.icon, Colors::Teal, 20), info.label, w);
        b->setObjectName(info.objectName);
        b->setProperty("variant", QStringLiteral("outlined"));
        b->setCursor(Qt::PointingHandCursor);
        // The current mode keeps its button but disabled, so the row has the same buttons in every
        // mode.
        b->setEnabled(mode != current);
        connect(b, &QPushButton::clicked, this, [this, mode] { Q_EMIT switchRequested(mode); });
        row->addWidget(b, 1);
    }
    return w;
}

void QuizPage::showReviewed()
{
    if (m_reviewedMark)
        m_reviewedMark->show();
}

void QuizPage::setMastery(int level)
{
    // Every mastery tag on the page with this object name is updated, not only the header's.
    for (auto *tag : findChildren<MasteryTag *>(QStringLiteral("masteryTag")))
        tag->setLevel(level);
}

void QuizPage::focusStart()
{
    setFocus(Qt::OtherFocusReason);
}
