/*
 * Builds the voice-mode quiz page once, then mirrors the voice state a controller reports. From
 * top to bottom it stacks a "reading" row with a spinner, the question header, and a row of
 * outlined buttons for replay, blank mode and keyboard mode. Below those come a note for
 * continuous recitation and a bordered box holding the words heard so far. After construction,
 * showVoiceState only toggles visibility, the replay button's enabled state and the heard text, so
 * the owner calls it on each state change. A notice replaces nothing when speech recognition is
 * unavailable; it is simply inserted above the closing stretch.
 */
#include "voice_answer_page.h"

#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/metrics.h"
#include "theme/recite_colors.h"
#include "widgets/icon_label.h"
#include "widgets/spinner.h"
#include "widgets/ui_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
/// A rounded white box with a thin border, painted directly: a page holds dozens, and a style sheet
/// of its own each would cost more than all their text.
class Box : public QWidget
{
public:
    explicit Box(const QColor &ground)
        : m_ground(ground)
    { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ReciteColors::BoxBorder, 1));
        p.setBrush(m_ground);
        // Insetting by half a pixel puts the 1-pixel pen on pixel centres, so the antialiased
        // border is not clipped at the widget's edge. The corner radius is 8.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    QColor m_ground;
};

// Wraps `inner` in a Box. The frame has no parent until the caller adds it to a layout.
QWidget *box(QWidget *inner, const QColor &ground, const QString &objectName, int padding = 12)
{
    auto *frame = new Box(ground);
    frame->setObjectName(objectName);
    auto *l = new QVBoxLayout(frame);
    // Vertical padding is 4 less than horizontal: the default 12 gives 12 left and right, 8 top
    // and bottom.
    l->setContentsMargins(padding, padding - 4, padding, padding - 4);
    l->addWidget(inner);
    return frame;
}
} // namespace

VoiceAnswerPage::VoiceAnswerPage(const Question &question, int position, bool reviewed, bool canReadAloud,
                                 bool canListen, QWidget *pager)
    : QuizPage(QuizPage::Voice, pager)
{
    QVBoxLayout *col = column();

    // These widgets are created without a parent; adding them to the column's layout gives them
    // one.
    m_speakingRow = new QWidget;
    m_speakingRow->setObjectName(QStringLiteral("speakingRow"));
    auto *speakingLine = new QHBoxLayout(m_speakingRow);
    speakingLine->setContentsMargins(0, 0, 0, 0);
    speakingLine->setSpacing(8);
    speakingLine->addWidget(new Spinner(16, Colors::Grey));
    speakingLine->addWidget(
        textLabel(QStringLiteral("正在读题..."), Metrics::Caption, QFont::Normal, Colors::TextSecondary));
    speakingLine->addStretch(1);
    col->addWidget(m_speakingRow);

    addQuestionHeader(question, position, reviewed);

    auto *buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("voiceButtons"));
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(8);
    // Every button gets stretch 1, so the visible buttons share the row's width equally.
    auto outlined = [&](const QString &icon, const QString &text, const QString &name) {
        auto *b = new QPushButton(Icons::icon(icon, Colors::Teal, 18), text, buttons);
        b->setObjectName(name);
        b->setProperty("variant", QStringLiteral("outlined"));
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { padding-left: 8px; padding-right: 10px; }"));
        row->addWidget(b, 1);
        return b;
    };
    m_replay = outlined(QStringLiteral("replay"), QStringLiteral("重新朗读"), QStringLiteral("replayButton"));
    // When the question cannot be read aloud, replay is hidden and the two mode switches split the
    // row.
    m_replay->setVisible(canReadAloud);
    connect(m_replay, &QPushButton::clicked, this, &VoiceAnswerPage::replayRequested);
    connect(outlined(QStringLiteral("blur_on"), QStringLiteral("挖空填空"), QStringLiteral("switchToBlank")),
            &QPushButton::clicked, this, [this] { Q_EMIT switchRequested(QuizMode::Blank); });
    connect(outlined(QStringLiteral("keyboard"), QStringLiteral("键盘"), QStringLiteral("switchToKeyboard")),
            &QPushButton::clicked, this, [this] { Q_EMIT switchRequested(QuizMode::Keyboard); });
    col->addWidget(buttons);

    m_continuousNote = new QWidget;
    m_continuousNote->setObjectName(QStringLiteral("continuousNote"));
    auto *noteRow = new QHBoxLayout(m_continuousNote);
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->setSpacing(6);
    noteRow->addWidget(new IconLabel(QStringLiteral("fast_forward"), 18, Colors::Teal));
    QLabel *note = textLabel(QStringLiteral("连续背诵中：答完自动下一题"), Metrics::Caption, QFont::Normal,
                             Colors::Teal);
    note->setWordWrap(true);
    noteRow->addWidget(note, 1);
    col->addWidget(m_continuousNote);

    // What the recogniser has heard so far, while listening.
    auto *heardInner = new QWidget;
    auto *heardRow = new QHBoxLayout(heardInner);
    heardRow->setContentsMargins(0, 0, 0, 0);
    heardRow->setSpacing(8);
    heardRow->addWidget(new IconLabel(QStringLiteral("mic"), 22, Colors::Red), 0, Qt::AlignTop);
    m_heard = textLabel(QString(), Metrics::Body, QFont::Normal, Colors::Text);
    m_heard->setObjectName(QStringLiteral("heardWords"));
    m_heard->setWordWrap(true);
    heardRow->addWidget(m_heard, 1);
    // The heard box stays on the page in every state; showVoiceState shows it only while
    // listening.
    m_heardBox = box(heardInner, ReciteColors::ParagraphBox, QStringLiteral("heardBox"));
    col->addWidget(m_heardBox);
    col->addStretch(1);

    if (!canListen) {
        QLabel *none = textLabel(QStringLiteral("这台电脑上没有可用的语音识别，可改用挖空填空或键盘输入。"),
                                 Metrics::Caption, QFont::Normal, Colors::TextSecondary);
        none->setObjectName(QStringLiteral("voiceUnavailable"));
        none->setWordWrap(true);
        // Inserting at count() - 1 places the notice before the stretch added last, so it sits
        // right under the heard box instead of being pushed to the bottom.
        col->insertWidget(col->count() - 1, none);
    }
}

void VoiceAnswerPage::showVoiceState(bool speaking, bool listening, bool continuous, const QString &heard)
{
    m_speakingRow->setVisible(speaking);
    // Replay is usable only when nothing is being read.
    m_replay->setEnabled(!speaking);
    m_continuousNote->setVisible(continuous);
    m_heardBox->setVisible(listening);
    // Empty or whitespace-only text shows the waiting placeholder rather than an empty box.
    m_heard->setText(heard.trimmed().isEmpty() ? QStringLiteral("正在听…") : heard);
}
