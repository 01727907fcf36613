/*
 * Builds the screen shown after an exam is graded: a summary card with the correct, wrong and
 * accuracy figures, a list of answer cards, and a footer with a note and a button back to the root
 * screen. Each graded answer becomes one row of AnswersModel, and AnswerCardDelegate wraps and
 * paints that row's texts straight onto the list view. Its sizeHint and paint must both get the
 * same wrapped lines from texts(), or cards overlap or leave gaps. Clicking a card, or pressing
 * Enter or Space on the current one, flips the row's ExpandedRole through toggleExplanation, which
 * then asks the view to measure that row again. Plain Esc is claimed in event() and handled in
 * keyPressEvent.
 */
#include "result_screen.h"

#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/app_bar.h"
#include "widgets/card.h"
#include "widgets/explanation_view.h"
#include "widgets/icon_label.h"
#include "widgets/navigator.h"
#include "widgets/text_lines.h"
#include "widgets/ui_parts.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

/// One row per graded answer, in the exam's order.
class AnswersModel : public QAbstractListModel
{
public:
    // Every text a card shows is formatted here once and copied into m_rows, so the model keeps no
    // reference to `result` or `rightAnswers` after construction.
    AnswersModel(const GradeResult &result, const QHash<qint64, QString> &rightAnswers, QObject *parent)
        : QAbstractListModel(parent)
    {
        m_rows.reserve(result.answers.size());
        int i = 0;
        for (const GradedAnswer &a : result.answers) {
            // A question without an id is looked up as id 0 in `rightAnswers`.
            const qint64 id = a.question.id.value_or(0);
            // As the exam showed it, letter and text; without one, the stored answer.
            const QString correct = rightAnswers.contains(id) ? rightAnswers.value(id)
                                                              : a.question.correctAnswer.value_or(QString());
            // ++i numbers the titles from 1, so the third answer reads "3. …". The explanation is
            // trimmed, so one made only of whitespace counts as none: it then has no explanation
            // block and cannot be toggled. Every row starts folded.
            m_rows.append({ QStringLiteral("%1. %2").arg(QString::number(++i), a.question.content),
                            QStringLiteral("我的答案：%1")
                                .arg(a.userAnswer.isEmpty() ? QStringLiteral("未作答") : a.userAnswer),
                            QStringLiteral("正确答案：%1").arg(correct), a.isCorrect,
                            a.question.explanation.value_or(QString()).trimmed(), false });
        }
    }

    // A flat list: only the invalid root parent has rows.
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Rejects indexes from another model or out of range before m_rows.at() is reached.
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const Row &r = m_rows.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return r.title;
        // Screen readers get the whole card, with the explanation unfolded, whatever the fold
        // state on screen.
        case Qt::AccessibleTextRole: {
            QStringList parts { r.title, r.mine, r.correct };
            if (!r.explanation.isEmpty())
                parts.append(QStringLiteral("解析：%1").arg(r.explanation));
            return parts.join(QLatin1Char('\n'));
        }
        case ResultScreen::ExplanationRole:
            return r.explanation;
        case ResultScreen::ExpandedRole:
            return r.expanded;
        case ResultScreen::MyAnswerRole:
            return r.mine;
        case ResultScreen::CorrectAnswerRole:
            return r.correct;
        case ResultScreen::IsCorrectRole:
            return r.isCorrect;
        default:
            return {};
        }
    }

    // Only ExpandedRole is writable. Any other role, or a bad index, returns false and changes
    // nothing. The signal names just that role.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != ResultScreen::ExpandedRole
            || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return false;
        m_rows[index.row()].expanded = value.toBool();
        Q_EMIT dataChanged(index, index, { role });
        return true;
    }

private:
    // The texts already carry their labels; expanded is the only field that changes after
    // construction.
    struct Row
    {
        QString title;
        QString mine;
        QString correct;
        bool isCorrect;
        QString explanation;
        bool expanded;
    };
    QList<Row> m_rows;
};

/// Paints an answer as a card: a check or a cross, the question in at most three lines, the
/// student's answer in green or red, the correct answer in green.
class AnswerCardDelegate : public QStyledItemDelegate
{
public:
    // Both icons are rendered once, at kIcon size, and reused for every card.
    explicit AnswerCardDelegate(QListView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
        , m_check(Icons::pixmap(QStringLiteral("check_circle"), kIcon, Colors::Green))
        , m_cross(Icons::pixmap(QStringLiteral("cancel"), kIcon, Colors::Red))
    { }

    // The card spans the viewport's width. Its height comes from the same texts() that paint uses,
    // so a row is exactly as tall as what is drawn in it.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const Texts t = texts(index, textWidth(m_view->viewport()->width()));
        return QSize(m_view->viewport()->width(), height(t));
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The card is inset from the row by 16 px on each side and 5 px above and below, which
        // leaves a 10 px gap between neighbouring cards.
        const QRect card = option.rect.adjusted(kMarginX, kMarginY, -kMarginX, -kMarginY);
        // The item with keyboard focus gets a teal border instead of a focus ring.
        p->setPen(QPen((option.state & QStyle::State_HasFocus) ? Colors::Teal : Colors::CardBorder, 1));
        p->setBrush(Colors::Card);
        // The half-pixel inset puts the 1 px antialiased border on pixel centres, so it stays
        // sharp.
        p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), Metrics::Radius, Metrics::Radius);

        const bool correct = index.data(ResultScreen::IsCorrectRole).toBool();
        p->drawPixmap(card.left() + kPad, card.top() + kPad, correct ? m_check : m_cross);

        // The text column starts kPad + kIcon + kGap = 50 px from the card's left edge, to the
        // right of the icon.
        const int x = card.left() + kPad + kIcon + kGap;
        const int width = textWidth(option.rect.width());
        const Texts t = texts(index, width);
        int y = card.top() + kPad;
        // Every block shares y. Each line moves it down by its font's line spacing, so the title,
        // answers and explanation stack in order.
        const auto draw = [&](const QStringList &lines, const QFont &font, const QColor &color) {
            p->setFont(font);
            p->setPen(color);
            const QFontMetrics fm(font);
            for (const QString &line : lines) {
                p->drawText(QRect(x, y, width, fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
                y += fm.lineSpacing();
            }
        };
        draw(t.title, titleFont(), Colors::Text);
        // These 6 and 4 px gaps are repeated in height(); changing one without the other misplaces
        // the cards.
        y += 6;
        draw(t.mine, answerFont(), correct ? Colors::Green : Colors::Red);
        y += 4;
        draw(t.correct, answerFont(), Colors::Green);
        if (!t.explanation.isEmpty()) {
            y += kExplanationGap;
            draw(t.explanation, explanationFont(), Colors::TextSecondary);
            // The toggle line appears only for long explanations. Its label follows ExpandedRole:
            // "收起解析" when unfolded, "展开解析" when folded.
            if (t.isLong) {
                const bool expanded = index.data(ResultScreen::ExpandedRole).toBool();
                draw({ expanded ? QStringLiteral("收起解析") : QStringLiteral("展开解析") }, toggleFont(),
                     Colors::Teal);
            }
        }
        p->restore();
    }

private:
    // Layout constants shared by paint, textWidth and height.
    static constexpr int kMarginX = 16;
    static constexpr int kMarginY = 5;
    static constexpr int kPad = 14;
    static constexpr int kIcon = 24;
    static constexpr int kGap = 12;
    static constexpr int kExplanationGap = 6;
    /// As the explanation widget folds an explanation elsewhere.
    static constexpr int kCollapsedLines = ExplanationView::kCollapsedLines;

    // Wrapped lines of each part of a card. isLong marks an explanation that needs more than the
    // folded number of lines.
    struct Texts
    {
        QStringList title;
        QStringList mine;
        QStringList correct;
        QStringList explanation;
        bool isLong = false;
    };

    static QFont titleFont() { return Theme::font(15, QFont::Medium); }
    static QFont answerFont() { return Theme::font(14); }
    static QFont explanationFont() { return Theme::font(13); }
    static QFont toggleFont() { return Theme::font(13, QFont::DemiBold); }
    // Row width less both margins, both paddings, the icon and the gap. A 400 px row gives 400 −
    // 32 − 28 − 24 − 12 = 304 px, and the result never drops below 40.
    static int textWidth(int rowWidth)
    {
        return std::max(40, rowWidth - 2 * kMarginX - 2 * kPad - kIcon - kGap);
    }

    // The title and both answers are capped at three lines each. This relies on TextLines::wrap
    // returning no more lines than its cap.
    static Texts texts(const QModelIndex &index, int width)
    {
        Texts t { TextLines::wrap(index.data(Qt::DisplayRole).toString(), titleFont(), width, 3),
                  TextLines::wrap(index.data(ResultScreen::MyAnswerRole).toString(), answerFont(), width, 3),
                  TextLines::wrap(index.data(ResultScreen::CorrectAnswerRole).toString(), answerFont(), width,
                                  3),
                  {},
                  false };
        const QString explanation = index.data(ResultScreen::ExplanationRole).toString();
        if (!explanation.isEmpty()) {
            const QString text = QStringLiteral("解析：%1").arg(explanation);
            // Wrapping with one line more than the folded count tells whether the text overflows
            // without wrapping all of it. With a folded count of 2, a wrap capped at 3 that
            // returns 3 lines marks the explanation long.
            t.isLong = TextLines::wrap(text, explanationFont(), width, kCollapsedLines + 1).size()
                > kCollapsedLines;
            const bool expanded = index.data(ResultScreen::ExpandedRole).toBool();
            // Unfolded, or short enough to show whole, the cap of 10000 lets the whole explanation
            // through.
            t.explanation = TextLines::wrap(text, explanationFont(), width,
                                            t.isLong && !expanded ? kCollapsedLines : 10000);
        }
        return t;
    }

    // Mirrors paint's layout: the title lines, 6 px, both answer blocks, 4 px, then the
    // explanation gap, its lines and the toggle line when present.
    static int height(const Texts &t)
    {
        const int title = QFontMetrics(titleFont()).lineSpacing();
        const int answer = QFontMetrics(answerFont()).lineSpacing();
        int text = int(t.title.size()) * title + 6 + int(t.mine.size() + t.correct.size()) * answer + 4;
        if (!t.explanation.isEmpty()) {
            text += kExplanationGap
                + int(t.explanation.size()) * QFontMetrics(explanationFont()).lineSpacing();
            if (t.isLong)
                text += QFontMetrics(toggleFont()).lineSpacing();
        }
        // The text must be at least as tall as the icon. A single-line card still gets kIcon of
        // text height plus padding and margins.
        return 2 * kMarginY + 2 * kPad + std::max(kIcon, text);
    }

    QListView *m_view;
    QPixmap m_check;
    QPixmap m_cross;
};

// One summary figure: a large coloured value over a grey caption, both centred. The object name
// goes on the value label.
QWidget *figure(const QString &value, const QString &caption, const QColor &color, const QString &objectName,
                QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    QLabel *number = textLabel(value, 30, QFont::Bold, color, box);
    number->setObjectName(objectName);
    number->setAlignment(Qt::AlignCenter);
    QLabel *label = textLabel(caption, Metrics::Caption, QFont::Normal, Colors::TextSecondary, box);
    label->setAlignment(Qt::AlignCenter);
    col->addWidget(number);
    col->addWidget(label);
    return box;
}
} // namespace

ResultScreen::ResultScreen(const Subject &subject, const GradeResult &result,
                           const QHash<qint64, QString> &rightAnswers, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("resultScreen"));
    // screenFrame places the app bar and returns the layout that the rest of the screen fills.
    QVBoxLayout *root = screenFrame(this, new AppBar(QStringLiteral("答题结果"), this));

    auto *summary = new Card(this);
    summary->setObjectName(QStringLiteral("resultSummary"));
    auto *summaryCol = new QVBoxLayout(summary);
    summaryCol->setContentsMargins(16, 16, 16, 16);
    summaryCol->setSpacing(12);
    QLabel *name = textLabel(QStringLiteral("「%1」").arg(subject.name), Metrics::TitleMedium,
                             QFont::DemiBold, Colors::Text, summary);
    name->setObjectName(QStringLiteral("resultSubject"));
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    summaryCol->addWidget(name);
    auto *figures = new QHBoxLayout;
    figures->addWidget(figure(QString::number(result.correctCount()), QStringLiteral("答对"), Colors::Green,
                              QStringLiteral("resultCorrect"), summary),
                       1);
    figures->addWidget(figure(QString::number(result.wrongCount()), QStringLiteral("答错"), Colors::Red,
                              QStringLiteral("resultWrong"), summary),
                       1);
    // The accuracy is scaled to a whole percent, so 0.875 shows "88%".
    figures->addWidget(figure(QStringLiteral("%1%").arg(qRound(result.accuracy() * 100)),
                              QStringLiteral("正确率"), Colors::Teal, QStringLiteral("resultAccuracy"),
                              summary),
                       1);
    summaryCol->addLayout(figures);
    auto *summaryBox = new QVBoxLayout;
    summaryBox->setContentsMargins(Metrics::PagePadding, Metrics::PagePadding, Metrics::PagePadding, 6);
    summaryBox->addWidget(summary);
    root->addLayout(summaryBox);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("resultList"));
    // The list draws no focus ring of its own; the delegate's teal border marks the focused card
    // instead.
    m_list->setProperty("focusRing", false);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Adjust lays the rows out again on resize, so cards rewrap to the new width.
    m_list->setResizeMode(QListView::Adjust);
    // Batched layout handles 200 items at a time, so a long exam's list appears without first
    // measuring every card.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(200);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; outline: 0; }"));
    m_list->viewport()->setAutoFillBackground(false);
    // The model and the delegate are parented to the list and are destroyed with it.
    m_list->setModel(new AnswersModel(result, rightAnswers, m_list));
    m_list->setItemDelegate(new AnswerCardDelegate(m_list));
    // Rows without an explanation ignore the click inside toggleExplanation.
    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex &index) { toggleExplanation(index.row()); });
    // The filter turns Enter and Space into toggles before the list view handles them itself.
    m_list->installEventFilter(this);
    root->addWidget(m_list, 1);

    auto *footer = new QWidget(this);
    auto *footerCol = new QVBoxLayout(footer);
    footerCol->setContentsMargins(Metrics::PagePadding, 8, Metrics::PagePadding, Metrics::PagePadding);
    footerCol->setSpacing(10);
    auto *noteRow = new QHBoxLayout;
    noteRow->setSpacing(6);
    noteRow->addStretch(1);
    noteRow->addWidget(new IconLabel(QStringLiteral("check_circle"), 18, Colors::Green, footer));
    QLabel *note = textLabel(QStringLiteral("错题已自动加入Tarnvik（已完成）"), Metrics::Caption,
                             QFont::Normal, Colors::TextSecondary, footer);
    note->setObjectName(QStringLiteral("resultNote"));
    noteRow->addWidget(note);
    noteRow->addStretch(1);
    footerCol->addLayout(noteRow);
    // Pops straight to the root, the same as Esc.
    auto *home = new QPushButton(QStringLiteral("返回首页"), footer);
    home->setObjectName(QStringLiteral("backHomeButton"));
    home->setCursor(Qt::PointingHandCursor);
    connect(home, &QPushButton::clicked, this, &ResultScreen::backHome);
    footerCol->addWidget(home);
    root->addWidget(footer);

    // Arrow keys scroll the answers from the start.
    setFocusProxy(m_list);
}

// Exposes the list's model so cards can be read or expanded through the public roles.
QAbstractItemModel *ResultScreen::answersModel() const
{
    return m_list->model();
}

// An out-of-range row, or one without an explanation, is left as it is. Otherwise the row's
// ExpandedRole is flipped through setData.
void ResultScreen::toggleExplanation(int row)
{
    QAbstractItemModel *model = m_list->model();
    const QModelIndex index = model->index(row, 0);
    if (!index.isValid() || index.data(ExplanationRole).toString().isEmpty())
        return;
    model->setData(index, !index.data(ExpandedRole).toBool(), ExpandedRole);
    // The card changes height: the view lays its rows out again.
    Q_EMIT m_list->itemDelegate()->sizeHintChanged(index);
}

// Enter, Return and Space toggle only while the list has a current item. Without one, or for any
// other key, the event goes on to the list unchanged.
bool ResultScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
            && m_list->currentIndex().isValid()) {
            toggleExplanation(m_list->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Accepting ShortcutOverride for a bare Esc makes Qt deliver it as a key press to keyPressEvent
// rather than firing any Esc shortcut. Esc with a modifier is not claimed.
bool ResultScreen::event(QEvent *event)
{
    // Esc is this screen's own: it goes home, not one screen back.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void ResultScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        backHome();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Outside a Navigator this does nothing.
void ResultScreen::backHome()
{
    if (Navigator *nav = Navigator::of(this))
        nav->popToRoot();
}
