/*
 * Builds the keyboard-mode quiz page: the question header, a row that switches to voice or blank
 * mode, a plain-text answer field and a submit button. The field starts with the caller's draft
 * and reports every edit through draftEdited. setDraft pushes a draft back in from outside. The
 * page filters the field's own key presses, turning Ctrl+Enter into submitRequested and
 * PageUp/PageDown (or Ctrl+Left/Right while the field is empty) into page turns, and leaves every
 * other event to QuizPage.
 */
#include "typed_answer_page.h"

#include "models/question.h"
#include "theme/colors.h"
#include "theme/metrics.h"
#include "theme/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TypedAnswerPage::TypedAnswerPage(const Question &question, int position, bool reviewed, const QString &draft,
                                 QWidget *pager)
    : QuizPage(QuizPage::Keyboard, pager)
{
    addQuestionHeader(question, position, reviewed);
    column()->addWidget(modeSwitchRow(QuizMode::Keyboard, { QuizMode::Voice, QuizMode::Blank }));

    m_input = new QPlainTextEdit(content());
    m_input->setObjectName(QStringLiteral("answerInput"));
    m_input->setPlaceholderText(QStringLiteral("在此输入你的答案..."));
    m_input->setFont(Theme::font(Metrics::Body));
    m_input->setTabChangesFocus(true);
    m_input->setToolTip(QStringLiteral("Enter 换行，Ctrl+Enter 提交；PageUp/PageDown 换题"));
    // The draft is set before textChanged is connected, so the initial text is not reported back
    // as an edit.
    m_input->setPlainText(draft);
    fitInput();
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] {
        fitInput();
        Q_EMIT draftEdited(m_input->toPlainText());
    });
    // Key presses reach eventFilter before the field handles them, so page keys work while the
    // field has focus.
    m_input->installEventFilter(this);
    column()->addWidget(m_input);

    auto *submit = new QPushButton(QStringLiteral("提交"), content());
    submit->setObjectName(QStringLiteral("submitAnswer"));
    submit->setToolTip(QuizParts::withKey(QStringLiteral("提交"), QStringLiteral("Ctrl+Enter")));
    submit->setCursor(Qt::PointingHandCursor);
    connect(submit, &QPushButton::clicked, this, &TypedAnswerPage::submitRequested);
    column()->addWidget(submit);
    column()->addStretch(1);
}

void TypedAnswerPage::fitInput()
{
    // Four to eight lines, never under 160 pixels: it grows with the answer, then scrolls.
    const int lineHeight = m_input->fontMetrics().lineSpacing();
    // A QPlainTextEdit's layout measures its height in lines, not pixels. With a line spacing of
    // 20, a three-line answer clamps to 4 lines, giving 4*20+24=104, which is raised to 160. A
    // ten-line answer clamps to 8, giving 184, and the rest scrolls.
    const int lines = std::clamp(int(m_input->document()->documentLayout()->documentSize().height()), 4, 8);
    m_input->setFixedHeight(std::max(160, lines * lineHeight + 24));
}

void TypedAnswerPage::setDraft(const QString &draft)
{
    // Skipping an identical text keeps the cursor and the undo history, and avoids a textChanged
    // that would echo draftEdited back.
    if (m_input->toPlainText() != draft)
        m_input->setPlainText(draft);
}

void TypedAnswerPage::focusStart()
{
    m_input->setFocus(Qt::OtherFocusReason);
}

bool TypedAnswerPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (ctrl && enter) {
            Q_EMIT submitRequested();
            // Consuming the event stops the field from also inserting a line break.
            return true;
        }
        // The field keeps Ctrl+arrows for moving by word once something is typed.
        const bool empty = m_input->document()->isEmpty();
        if (key->key() == Qt::Key_PageDown || (ctrl && empty && key->key() == Qt::Key_Right)) {
            Q_EMIT nextRequested();
            return true;
        }
        if (key->key() == Qt::Key_PageUp || (ctrl && empty && key->key() == Qt::Key_Left)) {
            Q_EMIT previousRequested();
            return true;
        }
    }
    // Any other event, and any other watched object, goes to QuizPage's filter.
    return QuizPage::eventFilter(watched, event);
}
