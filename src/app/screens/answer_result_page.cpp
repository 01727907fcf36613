#include "answer_result_page.h"

#include "models/question.h"
#include "text/match_display.h"
#include "text/text_matcher.h"
#include "theme/colors.h"
#include "theme/metrics.h"
#include "theme/recite_colors.h"
#include "theme/theme.h"
#include "widgets/explanation_view.h"
#include "widgets/flow_text_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using QuizParts::label;

namespace {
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
    return { span.text, ReciteColors::Ink, {}, {}, false, QStringLiteral("plain") };
}

/// The display lines of one side of a comparison over its written text, each in its own box; an
/// empty line is a small gap.
QWidget *displayLines(const QString &written, const QList<MatchSpan> &spans, bool highlight,
                      const QString &objectName)
{
    QList<FlowBlock> blocks;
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
                                   const QString &answer, QWidget *pager)
    : QuizPage(QuizPage::Result, pager)
{
    QVBoxLayout *col = column();
    QLabel *number
        = label(QStringLiteral("第%1题").arg(question.questionNumber.value_or(QString::number(position + 1))),
                Metrics::Caption, QFont::Normal, Colors::TextSecondary);
    number->setObjectName(QStringLiteral("questionNumber"));
    col->addWidget(number);
    QWidget *stem = QuizParts::stemView(question.content, 16);
    stem->setObjectName(QStringLiteral("questionStem"));
    col->addWidget(stem);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    QLabel *rate = label(QStringLiteral("匹配率: %1%").arg(result.matchRate), Metrics::TitleMedium,
                         QFont::DemiBold, result.matchRate < 60 ? Colors::Red : Colors::Green);
    rate->setObjectName(QStringLiteral("matchRate"));
    row->addWidget(rate);
    if (result.pointTotal > 0) {
        QLabel *points
            = label(QStringLiteral("答到 %1/%2 个要点")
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
    connect(retry, &QPushButton::clicked, this, &AnswerResultPage::retryRequested);
    row->addWidget(retry);
    col->addLayout(row);

    col->addWidget(label(QStringLiteral("标准答案:"), Metrics::Small, QFont::DemiBold, Colors::Text));
    col->addWidget(displayLines(question.correctAnswer.value_or(QString()), result.expected, true,
                                QStringLiteral("expectedLines")));
    col->addWidget(label(QStringLiteral("我的回答:"), Metrics::Small, QFont::DemiBold, Colors::Text));
    col->addWidget(displayLines(answer, result.actual, false, QStringLiteral("actualLines")));
    if (const QString why = question.explanation.value_or(QString()).trimmed(); !why.isEmpty()) {
        col->addSpacing(4);
        col->addWidget(new ExplanationView(why));
    }
    col->addStretch(1);
}
