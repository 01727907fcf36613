#include "question_edit_screen.h"

#include "app_state.h"
#include "store/database_service.h"
#include "store/store_error.h"
#include "text/txt_parser_service.h"
#include "text/white_space.h"
#include "theme/colors.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/app_bar.h"
#include "widgets/app_dialog.h"
#include "widgets/filter_chip.h"
#include "widgets/flow_layout.h"
#include "widgets/growing_text_edit.h"
#include "widgets/mastery_tag.h"
#include "widgets/navigator.h"
#include "widgets/scroll_page.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(Theme::font(15, QFont::DemiBold));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Colors::Text.name()));
    return l;
}

QString editStyle(const QString &objectName)
{
    return QStringLiteral("GrowingTextEdit#%1 { border: 1px solid #B7C4C2; border-radius: 12px; padding: 6px;"
                          " background: white; color: %2; selection-background-color: %3; }"
                          "GrowingTextEdit#%1:focus { border: 2px solid %3; padding: 5px; }")
        .arg(objectName, Colors::Text.name(), Colors::Teal.name());
}
} // namespace

QuestionEditScreen::QuestionEditScreen(const Question &question, QWidget *parent)
    : QWidget(parent)
    , m_question(question)
    , m_mastery(question.mastery)
{
    setObjectName(QStringLiteral("questionEditScreen"));
    Theme::markPage(this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *bar = new AppBar(QStringLiteral("编辑题目"), this);
    bar->setBackVisible(true);
    m_saveButton = new QPushButton(QStringLiteral("保存"), bar);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setToolTip(QStringLiteral("保存 (Ctrl+S)"));
    m_saveButton->setCursor(Qt::PointingHandCursor);
    m_saveButton->setFont(Theme::font(Metrics::Body, QFont::Medium));
    m_saveButton->setMinimumWidth(64);
    m_saveButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: transparent; color: white; min-height: 40px; padding: 0 12px;"
        " border-radius: 20px; }"
        "QPushButton:hover { background: rgba(255,255,255,0.16); }"
        "QPushButton:pressed { background: rgba(255,255,255,0.28); }"
        "QPushButton:disabled { background: transparent; color: rgba(255,255,255,0.6); }"));
    // A teal ring would vanish on the teal bar.
    m_saveButton->setProperty("focusColor", QColor(Colors::White));
    m_saveButton->setProperty("focusRadius", 20);
    bar->addActionWidget(m_saveButton);
    root->addWidget(bar);
    connect(m_saveButton, &QPushButton::clicked, this, &QuestionEditScreen::saveEdit);

    auto *page = new ScrollPage(this);
    page->setObjectName(QStringLiteral("questionEditScroll"));
    QWidget *content = page->content();
    QVBoxLayout *col = page->column();
    col->setSpacing(8);

    col->addWidget(heading(QStringLiteral("题目内容"), content));
    contentCtrl = new GrowingTextEdit(3, 6, content);
    contentCtrl->setObjectName(QStringLiteral("contentEdit"));
    contentCtrl->setStyleSheet(editStyle(QStringLiteral("contentEdit")));
    contentCtrl->setFont(Theme::font(15));
    contentCtrl->setPlainText(question.content);
    col->addWidget(contentCtrl);
    col->addSpacing(12);

    col->addWidget(heading(QStringLiteral("标准答案"), content));
    answerCtrl = new GrowingTextEdit(3, 8, content);
    answerCtrl->setObjectName(QStringLiteral("answerEdit"));
    answerCtrl->setStyleSheet(editStyle(QStringLiteral("answerEdit")));
    answerCtrl->setFont(Theme::font(15));
    answerCtrl->setPlainText(question.correctAnswer.value_or(QString()));
    col->addWidget(answerCtrl);
    col->addSpacing(12);

    col->addWidget(heading(QStringLiteral("掌握度"), content));
    auto *note = new QLabel(QStringLiteral("背诵核对会自动调整；设为\"生疏\"会立即排入今日复习"), content);
    note->setObjectName(QStringLiteral("masteryNote"));
    note->setWordWrap(true);
    note->setFont(Theme::font(12));
    note->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Colors::Grey.name()));
    col->addWidget(note);
    auto *chipRow = new QWidget(content);
    auto *flow = new FlowLayout(chipRow, 8);
    flow->setContentsMargins(0, 4, 0, 0);
    for (int level = 0; level < 3; ++level) {
        m_chips[level] = new FilterChip(masteryLabel(level), chipRow);
        m_chips[level]->setObjectName(QStringLiteral("masteryChip"));
        m_chips[level]->setProperty("mastery", level);
        m_chips[level]->setAccent(masteryColor(level), true);
        flow->addWidget(m_chips[level]);
        connect(m_chips[level], &FilterChip::clicked, this, [this, level] { setMastery(level); });
    }
    col->addWidget(chipRow);
    col->addStretch(1);
    root->addWidget(page, 1);
    setMastery(m_mastery);

    auto *save = new QShortcut(QKeySequence::Save, this);
    save->setContext(Qt::WidgetWithChildrenShortcut);
    connect(save, &QShortcut::activated, this, &QuestionEditScreen::saveEdit);
}

QuestionEditScreen::~QuestionEditScreen() = default;

bool QuestionEditScreen::hasChanges() const
{
    return contentCtrl->toPlainText() != m_question.content
        || answerCtrl->toPlainText() != m_question.correctAnswer.value_or(QString())
        || m_mastery != m_question.mastery;
}

void QuestionEditScreen::setMastery(int level)
{
    // A stored level outside 0 to 2 selects no chip until one is tapped.
    m_mastery = level;
    for (int i = 0; i < 3; ++i)
        m_chips[i]->setSelected(i == level);
}

void QuestionEditScreen::setSaving(bool saving)
{
    m_saving = saving;
    m_saveButton->setEnabled(!saving);
    m_saveButton->setText(saving ? QString() : QStringLiteral("保存"));
    m_saveButton->setIcon(saving ? QIcon(Spinner::pixmap(20, Colors::White)) : QIcon());
}

void QuestionEditScreen::toast(const QString &text)
{
    showSnackBar(this, text);
}

void QuestionEditScreen::saveEdit()
{
    if (m_saving || !m_question.id)
        return;
    const QString content = WhiteSpace::trim(contentCtrl->toPlainText());
    if (content.isEmpty()) {
        toast(QStringLiteral("题目不能为空"));
        return;
    }
    QString answer = WhiteSpace::trim(answerCtrl->toPlainText());
    // As the paste import stores it: "B." would otherwise count as an answer and never grade right.
    if (m_question.isMultipleChoice())
        answer = TxtParserService::normalizeChoiceAnswer(answer).value_or(QString());
    const std::optional<int> mastery
        = m_mastery != m_question.mastery ? std::optional<int>(m_mastery) : std::nullopt;

    QPointer<QuestionEditScreen> self(this);
    setSaving(true);
    try {
        DatabaseService::instance().saveQuestionEdit(*m_question.id, content, answer, mastery);
    } catch (const StoreError &e) {
        setSaving(false);
        toast(QStringLiteral("保存失败: %1").arg(e.message()));
        return;
    }
    // Stored: the counts follow whether or not this screen is still shown.
    const QString refreshError = AppState::instance().tryRefresh();
    if (!mounted(self))
        return;
    m_saved = true;
    setSaving(false);
    Q_EMIT saved(*m_question.id);
    showSnackBar(this,
                 refreshError.isEmpty() ? QStringLiteral("已保存")
                                        : QStringLiteral("加载失败: %1").arg(refreshError));
    if (Navigator *nav = Navigator::of(this))
        nav->pop();
}

void QuestionEditScreen::closeEvent(QCloseEvent *event)
{
    if (m_saved || m_saving || !hasChanges()) {
        event->setAccepted(!m_saving);
        return;
    }
    event->setAccepted(showConfirmDialog(this, QStringLiteral("放弃修改？"),
                                         QStringLiteral("这道题的修改还没有保存，离开后会丢失。"),
                                         QStringLiteral("放弃")));
}
