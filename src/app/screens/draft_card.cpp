/*
 * Shows one parsed question as an editable card: a number label, a stem editor, a delete button
 * that emits removeRequested, read-only options for choice questions, an answer editor, an
 * explanation editor only when the parse gave one, and a warning line. The parsed ImportDraft is
 * kept, so draft() can rebuild the question from the editors plus the untouched options, and
 * updateCheck can compare the typed answer with the parsed one. The warning is refreshed at
 * construction and on every answer change.
 */
#include "draft_card.h"

#include "text/white_space.h"
#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/growing_text_edit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

DraftCard::DraftCard(const ImportDraft &parsed, QWidget *parent)
    : Card(parent)
    , m_parsed(parsed)
{
    setObjectName(QStringLiteral("draftCard"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(12, 8, 6, 12);
    col->setSpacing(6);

    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    m_number = new QLabel(this);
    m_number->setObjectName(QStringLiteral("draftNumber"));
    m_number->setFont(Theme::font(Metrics::Body, QFont::Medium));
    m_number->setWordWrap(false);
    m_number->setContentsMargins(0, 4, 0, 0); // level with the first line of the stem
    top->addWidget(m_number, 0, Qt::AlignTop);
    m_stem = new GrowingTextEdit(1, 4, this);
    m_stem->setObjectName(QStringLiteral("draftStem"));
    m_stem->setFont(Theme::font(Metrics::Body));
    m_stem->setPlaceholderText(QStringLiteral("题干"));
    m_stem->setFrameShape(QFrame::NoFrame);
    m_stem->setPlainText(parsed.stem);
    top->addWidget(m_stem, 1);
    auto *remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("draftDelete"));
    remove->setProperty("variant", QStringLiteral("icon"));
    remove->setIcon(Icons::icon(QStringLiteral("delete_outline"), Colors::Grey, 22));
    remove->setIconSize(QSize(22, 22));
    remove->setToolTip(QStringLiteral("不要这道题"));
    remove->setAccessibleName(QStringLiteral("不要这道题"));
    remove->setCursor(Qt::PointingHandCursor);
    connect(remove, &QToolButton::clicked, this, &DraftCard::removeRequested);
    top->addWidget(remove, 0, Qt::AlignTop);
    col->addLayout(top);

    if (parsed.isChoice()) {
        QStringList lines;
        // Options are shown one per line as "A. text" and cannot be edited here; draft() copies
        // them unchanged from the parse.
        for (const auto &[letter, text] : *parsed.options)
            lines.append(QStringLiteral("%1. %2").arg(letter, text));
        auto *opts = new QLabel(lines.join(u'\n'), this);
        opts->setObjectName(QStringLiteral("draftOptions"));
        opts->setFont(Theme::font(Metrics::Small));
        opts->setWordWrap(true);
        opts->setContentsMargins(4, 0, 0, 0);
        col->addWidget(opts);
    }

    m_answer = new GrowingTextEdit(1, 4, this);
    m_answer->setObjectName(QStringLiteral("draftAnswer"));
    m_answer->setFont(Theme::font(15));
    // A choice question asks for option letters, any other question for the answer itself.
    m_answer->setPlaceholderText(parsed.isChoice() ? QStringLiteral("答案（选项字母）")
                                                   : QStringLiteral("答案"));
    m_answer->setPlainText(parsed.answer);
    auto *answerRow = new QHBoxLayout;
    answerRow->setContentsMargins(0, 0, 6, 0);
    answerRow->addWidget(m_answer);
    col->addLayout(answerRow);

    // The bank's explanation under the answer; a question that came without one gets no empty field.
    if (!WhiteSpace::isBlank(parsed.explanation)) {
        m_explanation = new GrowingTextEdit(1, 6, this);
        m_explanation->setObjectName(QStringLiteral("draftExplanation"));
        m_explanation->setFont(Theme::font(Metrics::Small));
        m_explanation->setPlaceholderText(QStringLiteral("解析"));
        m_explanation->setAccessibleName(QStringLiteral("解析"));
        m_explanation->setPlainText(parsed.explanation);
        auto *explanationRow = new QHBoxLayout;
        explanationRow->setContentsMargins(0, 0, 6, 0);
        auto *label = new QLabel(QStringLiteral("解析"), this);
        label->setObjectName(QStringLiteral("draftExplanationLabel"));
        label->setFont(Theme::font(Metrics::Small, QFont::DemiBold));
        label->setContentsMargins(4, 6, 0, 0);
        QPalette labelPalette = label->palette();
        labelPalette.setColor(QPalette::WindowText, Colors::YellowDark);
        label->setPalette(labelPalette);
        explanationRow->addWidget(label, 0, Qt::AlignTop);
        explanationRow->addWidget(m_explanation, 1);
        col->addLayout(explanationRow);
    }

    // What the student should look at before importing: an answer that is missing, or one that the
    // paper's key contradicts (the answer written at the question was kept).
    m_check = new QLabel(this);
    m_check->setObjectName(QStringLiteral("draftCheck"));
    m_check->setFont(Theme::font(Metrics::Small));
    m_check->setWordWrap(true);
    m_check->setContentsMargins(4, 0, 0, 0);
    QPalette checkPalette = m_check->palette();
    checkPalette.setColor(QPalette::WindowText, Colors::YellowDark);
    m_check->setPalette(checkPalette);
    col->addWidget(m_check);
    // Called once before the signal is connected, so a missing or conflicting answer is flagged as
    // soon as the card appears.
    updateCheck();
    // Only answer edits re-check; stem and explanation edits cannot change the warning.
    connect(m_answer, &QPlainTextEdit::textChanged, this, &DraftCard::updateCheck);
}

void DraftCard::setNumber(qsizetype number)
{
    // For example, number 3 gives "3.".
    m_number->setText(QStringLiteral("%1.").arg(number));
}

ImportDraft DraftCard::draft() const
{
    ImportDraft d;
    d.stem = m_stem->toPlainText();
    d.answer = m_answer->toPlainText();
    d.options = m_parsed.options;
    // With no explanation editor the draft's explanation is empty, so a whitespace-only parsed
    // explanation comes back as an empty string.
    d.explanation = m_explanation ? m_explanation->toPlainText() : QString();
    return d;
}

bool DraftCard::isEdited() const
{
    // Uses the documents' modified flags; the explanation counts only when its editor exists.
    return m_stem->document()->isModified() || m_answer->document()->isModified()
        || (m_explanation && m_explanation->document()->isModified());
}

void DraftCard::updateCheck()
{
    QString text;
    // A blank answer takes priority over a key conflict, so at most one message shows.
    if (WhiteSpace::isBlank(m_answer->toPlainText()))
        text = QStringLiteral("缺少答案，导入后会放进整理预备区");
    else if (m_parsed.keyConflict && m_answer->toPlainText() == m_parsed.answer)
        text = QStringLiteral("与文末答案（%1）不一致，请核对").arg(m_parsed.keyAnswer);
    m_check->setText(text);
    // Hidden when there is nothing to say, so the empty label takes no space in the card.
    m_check->setVisible(!text.isEmpty());
}
