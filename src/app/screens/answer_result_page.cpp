/*
 * Lays out the result page of one answer in a quiz page's column. The page shows the question
 * number and stem, the match rate with the point count, a retry button, and either the override
 * button or its done mark. Below these come the point list for typed answers, then the reference
 * and the answer as boxed lines of coloured runs, and finally the explanation. displayLines turns
 * MatchDisplay's lines into FlowTextView blocks through diffRun; setOverride switches between the
 * two override widgets; pointList builds one row per point of the result.
 */
#include "answer_result_page.h"

#include "models/question.h"
#include "text/match_display.h"
#include "text/text_matcher.h"
#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/metrics.h"
#include "theme/recite_colors.h"
#include "theme/theme.h"
#include "widgets/explanation_view.h"
#include "widgets/flow_text_view.h"
#include "widgets/icon_label.h"
#include "widgets/ui_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Maps a display span to one styled run. Markers get the marker colour and the only true flag,
// matched text the right colours on the right ground, and unmatched text the wrong colours on the
// wrong ground; the last field names the kind.
FlowRun diffRun(const DisplaySpan &span)
{
    switch (span.kind) {
    case DisplaySpanKind::Marker:
        return { span.text, ReciteColors::Marker, {}, {}, true, QStringLiteral("marker") };
    case DisplaySpanKind::Matched:
        return { span.text, ReciteColors::RightText,  ReciteColors::RightGround, {},
                 false,     QStringLiteral("matched") };
    case DisplaySpanKind::Unmatched:
        return { span.text, ReciteColors::WrongText,  ReciteColors::WrongGround, {},
                 false,     QStringLiteral("missing") };
    case DisplaySpanKind::Plain:
        break;
    }
    // Plain spans, and any kind the switch does not list, are drawn in ink on no ground.
    return { span.text, ReciteColors::Ink, {}, {}, false, QStringLiteral("plain") };
}

/// The display lines of one side of a comparison over its written text, each in its own box; an
/// empty line is a small gap.
QWidget *displayLines(const QString &written, const QList<MatchSpan> &spans, bool highlight,
                      const QString &objectName)
{
    QList<FlowBlock> blocks;
    // The reference side is built with highlight on and the answer side with it off; each
    // DisplayLine becomes one FlowBlock holding its runs in order.
    for (const DisplayLine &line : MatchDisplay::lines(written, spans, highlight)) {
        FlowBlock runs;
        runs.reserve(line.spans.size());
        for (const DisplaySpan &span : line.spans)
            runs.append(diffRun(span));
        blocks.append(runs);
    }
    auto *view = new FlowTextView;
    view->setObjectName(objectName);
    view->setTextFont(Theme::font(15));
    view->setLineHeight(1.6);
    view->setBoxes(ReciteColors::LineBox, ReciteColors::BoxBorder);
    view->setBlocks(blocks);
    return view;
}
} // namespace

AnswerResultPage::AnswerResultPage(const Question &question, int position, const TextMatchResult &result,
                                   const QString &answer, bool typed, Override override, QWidget *pager)
    : QuizPage(QuizPage::Result, pager)
{
    QVBoxLayout *col = column();
    // The stored question number when there is one; otherwise the 1-based position, so position 0
    // shows 第1题.
    QLabel *number = textLabel(
        QStringLiteral("第%1题").arg(question.questionNumber.value_or(QString::number(position + 1))),
        Metrics::Caption, QFont::Normal, Colors::TextSecondary);
    number->setObjectName(QStringLiteral("questionNumber"));
    col->addWidget(number);
    QWidget *stem = QuizParts::stemView(question.content, 16);
    stem->setObjectName(QStringLiteral("questionStem"));
    col->addWidget(stem);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    // Below 60 the rate is red and from 60 up it is green: 59 is red, 60 green.
    QLabel *rate = textLabel(QStringLiteral("匹配率: %1%").arg(result.matchRate), Metrics::TitleMedium,
                             QFont::DemiBold, result.matchRate < 60 ? Colors::Red : Colors::Green);
    rate->setObjectName(QStringLiteral("matchRate"));
    row->addWidget(rate);
    // The point count shows only when the result has points; for example, 2 of 3 hit gives 答到 2/3
    // 个要点.
    if (result.pointTotal > 0) {
        QLabel *points
            = textLabel(QStringLiteral("答到 %1/%2 个要点")
                            .arg(QString::number(result.pointHits), QString::number(result.pointTotal)),
                        Metrics::Caption, QFont::Medium, Colors::Teal);
        points->setObjectName(QStringLiteral("pointHits"));
        row->addWidget(points);
    }
    row->addStretch(1);
    auto *retry = new QPushButton(QStringLiteral("重新答题"));
    retry->setObjectName(QStringLiteral("retryAnswer"));
    retry->setProperty("variant", QStringLiteral("text"));
    retry->setCursor(Qt::PointingHandCursor);
    // The button only emits retryRequested; going back to the question is left to whoever listens.
    connect(retry, &QPushButton::clicked, this, &AnswerResultPage::retryRequested);
    row->addWidget(retry);
    col->addLayout(row);

    // An answer in other words than the reference's can be right: the student may say so.
    auto *overrideRow = new QHBoxLayout;
    overrideRow->setSpacing(8);
    m_overrideButton
        = new QPushButton(Icons::icon(QStringLiteral("check"), Colors::Teal, 18), QStringLiteral("我答对了"));
    m_overrideButton->setObjectName(QStringLiteral("overrideButton"));
    m_overrideButton->setProperty("variant", QStringLiteral("outlined"));
    m_overrideButton->setToolTip(QStringLiteral("意思答对了：按答对记录这次背诵"));
    m_overrideButton->setCursor(Qt::PointingHandCursor);
    connect(m_overrideButton, &QPushButton::clicked, this, &AnswerResultPage::overrideRequested);
    overrideRow->addWidget(m_overrideButton);
    m_overrideDone = new QWidget;
    m_overrideDone->setObjectName(QStringLiteral("overrideDone"));
    auto *doneRow = new QHBoxLayout(m_overrideDone);
    doneRow->setContentsMargins(0, 0, 0, 0);
    doneRow->setSpacing(4);
    doneRow->addWidget(new IconLabel(QStringLiteral("check_circle"), 18, Colors::Green));
    QLabel *doneText
        = textLabel(QStringLiteral("已按答对记录"), Metrics::Small, QFont::Medium, ReciteColors::RightText);
    doneText->setObjectName(QStringLiteral("overrideDoneText"));
    doneRow->addWidget(doneText);
    overrideRow->addWidget(m_overrideDone);
    overrideRow->addStretch(1);
    col->addLayout(overrideRow);
    // Both override widgets are built before setOverride chooses which one, if any, is visible.
    setOverride(override);

    // The point comparison appears only for typed answers whose result carries points.
    if (typed && !result.points.isEmpty())
        col->addWidget(pointList(result));

    col->addWidget(textLabel(QStringLiteral("标准答案:"), Metrics::Small, QFont::DemiBold, Colors::Text));
    // A question without a reference answer is compared against an empty text.
    col->addWidget(displayLines(question.correctAnswer.value_or(QString()), result.expected, true,
                                QStringLiteral("expectedLines")));
    col->addWidget(textLabel(QStringLiteral("我的回答:"), Metrics::Small, QFont::DemiBold, Colors::Text));
    col->addWidget(displayLines(answer, result.actual, false, QStringLiteral("actualLines")));
    // The explanation is trimmed first, so one made only of whitespace adds nothing.
    if (const QString why = question.explanation.value_or(QString()).trimmed(); !why.isEmpty()) {
        col->addSpacing(4);
        col->addWidget(new ExplanationView(why));
    }
    col->addStretch(1);
}

void AnswerResultPage::setOverride(Override override)
{
    // Offered shows the button and Done the confirmation; any other value hides both.
    m_overrideButton->setVisible(override == Override::Offered);
    m_overrideDone->setVisible(override == Override::Done);
}

QWidget *AnswerResultPage::pointList(const TextMatchResult &result)
{
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("pointList"));
    auto *col = new QVBoxLayout(list);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(textLabel(QStringLiteral("要点对照:"), Metrics::Small, QFont::DemiBold, Colors::Text));
    for (const PointMatch &point : result.points) {
        auto *item = new QWidget;
        item->setObjectName(point.hit ? QStringLiteral("pointHit") : QStringLiteral("pointMissed"));
        item->setAccessibleName(point.hit ? QStringLiteral("答到") : QStringLiteral("漏答"));
        auto *row = new QHBoxLayout(item);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        // Top-aligned so the icon stays beside the first line when the point text wraps.
        row->addWidget(new IconLabel(point.hit ? QStringLiteral("check_circle") : QStringLiteral("cancel"),
                                     18, point.hit ? Colors::Green : Colors::Red),
                       0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        // A point with a marker is written as marker, space, text, so marker 1. and text 定义 give
        // "1. 定义"; without a marker the text stands alone.
        const QString written
            = point.marker.isEmpty() ? point.text : point.marker + QLatin1Char(' ') + point.text;
        QLabel *text = textLabel(written, Metrics::Small, QFont::Normal,
                                 point.hit ? ReciteColors::RightText : ReciteColors::WrongText);
        text->setObjectName(QStringLiteral("pointText"));
        text->setWordWrap(true);
        texts->addWidget(text);
        // Only points that were hit show which words of the answer matched them.
        if (point.hit) {
            QLabel *words = textLabel(QStringLiteral("你的回答：%1").arg(point.answerWords), Metrics::Caption,
                                      QFont::Normal, Colors::TextSecondary);
            words->setObjectName(QStringLiteral("pointWords"));
            words->setWordWrap(true);
            texts->addWidget(words);
        }
        row->addLayout(texts, 1);
        col->addWidget(item);
    }
    return list;
}
