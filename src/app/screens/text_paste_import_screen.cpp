/*
 * Turns pasted, dropped or OCR-read bank text into editable draft cards, then stores them under a
 * subject. Text in the box goes to parseText, which picks the plain parser's reading, the bank
 * reader's, or an answer-only page. showPlain and showReading set the mode flags (m_tolerant,
 * m_tolerantOffered, m_keyConflicts), and showDrafts turns the questions into m_drafts, whose
 * DraftCards are built in batches as the list scrolls. importDrafts gathers each draft's current
 * state and writes it through DatabaseService, and fillAnswers writes an answer page into stored
 * questions; both refresh AppState and pop the screen. m_importing and m_imported keep the import
 * button and the leave prompt consistent.
 */
#include "text_paste_import_screen.h"

#include "app_state.h"
#include "document_reader.h"
#include "draft_card.h"
#include "import_ui.h"
#include "store/database_service.h"
#include "store/store_error.h"
#include "store_action.h"
#include "text/answer_page.h"
#include "text/bank_reader.h"
#include "text/txt_parser_service.h"
#include "text/white_space.h"
#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/app_bar.h"
#include "widgets/app_dialog.h"
#include "widgets/growing_text_edit.h"
#include "widgets/navigator.h"
#include "widgets/scroll_page.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"
#include "widgets/subject_picker.h"
#include "widgets/ui_parts.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

using ImportUi::label;
using ImportUi::noteBox;

namespace {
// Background and text colours of the OCR warning note.
const QColor AmberLight(0xFF, 0xF8, 0xE1);
const QColor AmberDark(0xB2, 0x6A, 0x00);

/// Ctrl+Enter (either Enter key) on `screen`.
void onCtrlEnter(QWidget *screen, const std::function<void()> &action)
{
    // Both keys are bound, so the main Enter and the keypad Enter both work. The context limits
    // the shortcut to focus inside this screen.
    for (const int key : { int(Qt::Key_Return), int(Qt::Key_Enter) }) {
        auto *s = new QShortcut(QKeySequence(int(Qt::CTRL) | key), screen);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(s, &QShortcut::activated, screen, action);
    }
}
} // namespace

std::function<void()> TextPasteImportScreen::guarded(void (TextPasteImportScreen::*action)())
{
    // Every button, shortcut and deferred action reaches its member function through this wrapper,
    // inside ImportUi::withinMemory.
    return [this, action] { ImportUi::withinMemory(this, [this, action] { (this->*action)(); }); };
}

QString TextPasteImportScreen::ocrWarningText(DocumentFiles::Kind source)
{
    // Any kind other than picture or Word gets the PDF wording.
    switch (source) {
    case DocumentFiles::Kind::Picture:
        return QStringLiteral("本内容来自图片识别（照片/截图准确率有限），导入前请抽查校对");
    case DocumentFiles::Kind::Word:
        return QStringLiteral("本内容来自文档中的图片识别（扫描件准确率有限），导入前请抽查校对");
    default:
        return QStringLiteral("本内容来自PDF识别（手写/扫描版准确率有限），导入前请抽查校对");
    }
}

TextPasteImportScreen::TextPasteImportScreen(const QString &initialText, bool fromOcr,
                                             DocumentFiles::Kind ocrSource, QWidget *parent)
    : QWidget(parent)
    , m_initialText(initialText)
{
    setObjectName(QStringLiteral("textPasteImportScreen"));
    auto *bar = new AppBar(QStringLiteral("粘贴文本批量导入"), this);
    bar->setBackVisible(true);
    QVBoxLayout *root = screenFrame(this, bar);

    m_scroll = new ScrollPage(this);
    m_scroll->setObjectName(QStringLiteral("pasteImportScroll"));
    m_scroll->setPadding(Metrics::PagePadding, Metrics::PagePadding, Metrics::PagePadding, 24);
    QWidget *content = m_scroll->content();
    QVBoxLayout *col = m_scroll->column();
    col->setSpacing(Metrics::Gap);
    root->addWidget(m_scroll, 1);

    m_ocrWarning = noteBox(ocrWarningText(ocrSource), AmberLight, AmberDark, Metrics::Caption,
                           QStringLiteral("ocrWarning"), content);
    // Hidden unless the screen opened on OCR text; addDocumentText can show it later.
    m_ocrWarning->setVisible(fromOcr);
    col->addWidget(m_ocrWarning);

    m_box = new GrowingTextEdit(6, 12, content);
    m_box->setObjectName(QStringLiteral("pasteBox"));
    m_box->setFont(Theme::font(15));
    m_box->setPlaceholderText(
        QStringLiteral("把题库文字粘贴到这里\n\n每题格式：\n1、题干内容\n答案：答案内容\n\n"
                       "选择题则为：\n1、题干\nA. 选项A\nB. 选项B\n答案：C"));
    if (!initialText.isEmpty())
        m_box->setPlainText(initialText);
    // The viewport gets drag and drop events, while the box itself gets key presses. Both are
    // needed for the two cases in eventFilter.
    m_box->viewport()->installEventFilter(this);
    m_box->installEventFilter(this);
    m_box->viewport()->setAcceptDrops(true);
    col->addWidget(m_box);

    m_usage = noteBox(
        QStringLiteral(
            "两种用法：\n· 微信收到的 PDF、Word 或图片：先在电脑版微信里右键它\n  → \"另存为\"存到电脑\n"
            "  → 拖到上面输入框，或返回上一页点\"从文件导入\"\n"
            "· 已有文字题库：直接粘贴到上面输入框（截图也可按 Ctrl+V）\n\n"
            "填好后点\"解析预览\"，确认无误再导入"),
        Colors::TealTint, Colors::TealDark, Metrics::Caption, QStringLiteral("usageBox"), content);
    col->addWidget(m_usage);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_parseButton = new QPushButton(Icons::icon(QStringLiteral("checklist"), Colors::Teal, 20),
                                    QStringLiteral("解析预览"), content);
    m_parseButton->setObjectName(QStringLiteral("parseButton"));
    m_parseButton->setProperty("variant", QStringLiteral("outlined"));
    m_importButton = new QPushButton(content);
    m_importButton->setObjectName(QStringLiteral("importButton"));
    for (QPushButton *b : { m_parseButton, m_importButton }) {
        b->setCursor(Qt::PointingHandCursor);
        // With autoDefault off, Enter typed in a field does not press these buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b, 1);
    }
    connect(m_parseButton, &QPushButton::clicked, this, guarded(&TextPasteImportScreen::parseText));
    connect(m_importButton, &QPushButton::clicked, this, guarded(&TextPasteImportScreen::importDrafts));
    col->addLayout(buttons);

    // One line over the drafts when the box reads better as another bank format, and the way back.
    m_tolerantBar = new QWidget(content);
    m_tolerantBar->setObjectName(QStringLiteral("tolerantBar"));
    m_tolerantBar->setAttribute(Qt::WA_StyledBackground);
    auto *barRow = new QHBoxLayout(m_tolerantBar);
    barRow->setContentsMargins(12, 6, 6, 6);
    barRow->setSpacing(8);
    m_tolerantText = label(QString(), Metrics::Caption, QFont::Normal, Colors::TealDark, m_tolerantBar);
    m_tolerantText->setObjectName(QStringLiteral("tolerantText"));
    barRow->addWidget(m_tolerantText, 1);
    m_tolerantButton = new QPushButton(Icons::icon(QStringLiteral("find_replace"), Colors::White, 18),
                                       QStringLiteral("智能识别"), m_tolerantBar);
    m_tolerantButton->setObjectName(QStringLiteral("tolerantButton"));
    m_plainButton = new QPushButton(QStringLiteral("改回普通解析"), m_tolerantBar);
    m_plainButton->setObjectName(QStringLiteral("plainButton"));
    m_plainButton->setProperty("variant", QStringLiteral("text"));
    m_answersButton = new QPushButton(Icons::icon(QStringLiteral("playlist_add_check"), Colors::White, 18),
                                      QStringLiteral("补到科目…"), m_tolerantBar);
    m_answersButton->setObjectName(QStringLiteral("answersButton"));
    // Shown only by showAnswerPage; updateTolerantBar hides it again.
    m_answersButton->setVisible(false);
    for (QPushButton *b : { m_tolerantButton, m_plainButton, m_answersButton }) {
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoDefault(false);
        barRow->addWidget(b, 0, Qt::AlignVCenter);
    }
    connect(m_tolerantButton, &QPushButton::clicked, this, guarded(&TextPasteImportScreen::parseTolerant));
    connect(m_plainButton, &QPushButton::clicked, this, guarded(&TextPasteImportScreen::parsePlain));
    connect(m_answersButton, &QPushButton::clicked, this, guarded(&TextPasteImportScreen::fillAnswers));
    col->addWidget(m_tolerantBar);

    m_summary = label(QString(), Metrics::Caption, QFont::Normal, Colors::TextSecondary, content);
    m_summary->setObjectName(QStringLiteral("draftSummary"));
    col->addWidget(m_summary);
    auto *list = new QWidget(content);
    list->setObjectName(QStringLiteral("draftList"));
    m_draftList = new QVBoxLayout(list);
    m_draftList->setContentsMargins(0, 0, 0, 0);
    m_draftList->setSpacing(10);
    col->addWidget(list);
    col->addStretch(1);

    // More cards are built once the scroll position is within one viewport height of the end. For
    // example, with a maximum of 3000 and a 600-pixel viewport, that is a value of 2400 or more.
    // Hooking rangeChanged as well means a batch that does not yet fill the viewport (maximum 0,
    // value 0) triggers the next one at once.
    const auto nearEnd = [this] {
        const QScrollBar *bar = m_scroll->verticalScrollBar();
        if (m_built < m_drafts.size() && bar->value() >= bar->maximum() - m_scroll->viewport()->height())
            buildMoreCards();
    };
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, nearEnd);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, nearEnd);

    onCtrlEnter(this, guarded(&TextPasteImportScreen::primaryAction));
    auto *paste = new QShortcut(QKeySequence::Paste, this);
    paste->setContext(Qt::WidgetWithChildrenShortcut);
    connect(paste, &QShortcut::activated, this, &TextPasteImportScreen::pasteIntoEmptyBox);

    // Text read from a dropped, pasted or picked document arrives here and is merged through
    // addDocumentText, inside withinMemory.
    m_reader = new DocumentReader(this, [this](const QString &text, bool ocr, DocumentFiles::Kind kind) {
        ImportUi::withinMemory(this, [&] { addDocumentText(text, ocr, kind); });
    });
    // The starting state has no drafts: the usage note is shown, the import button reads "先解析" and
    // is disabled, and the bar is hidden.
    updateDrafts();
    updateTolerantBar();
}

TextPasteImportScreen::~TextPasteImportScreen() = default;

void TextPasteImportScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The initial text is parsed only on the first show. It is deferred to the event loop, so
    // showing completes first.
    if (m_parsedOnShow)
        return;
    m_parsedOnShow = true;
    if (!m_initialText.isEmpty())
        QTimer::singleShot(0, this, guarded(&TextPasteImportScreen::parseText));
}

bool TextPasteImportScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The box pastes only text: a screenshot pasted into the empty box is read by OCR instead.
    if (watched == m_box && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)
        && WhiteSpace::isBlank(m_box->toPlainText())
        && m_reader->readPasted(QApplication::clipboard()->mimeData()))
        return true;
    // A .txt, .pdf or Word file dropped on the box is read as if picked on the hub; other drops are the
    // box's.
    if (watched == m_box->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            // A drag is accepted only when it carries a document. Otherwise the event falls
            // through to the base filter, which does not block it, so the box handles it.
            if (DocumentReader::documentIn(drag->mimeData())) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            if (const std::optional<QString> path = DocumentReader::documentIn(drop->mimeData())) {
                drop->acceptProposedAction();
                m_reader->read(*path);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TextPasteImportScreen::addDocumentText(const QString &text, bool fromOcr, DocumentFiles::Kind kind)
{
    // Typed text stays: the document's text goes after it.
    const QString current = m_box->toPlainText();
    // For a box holding "abc", a document text "xyz" gives "abc\n\nxyz". A blank box is replaced
    // instead.
    m_box->setPlainText(WhiteSpace::isBlank(current) ? text : current + QStringLiteral("\n\n") + text);
    m_box->document()->setModified(true);
    if (fromOcr) {
        m_ocrWarning->setText(ocrWarningText(kind));
        showOcrWarning();
    }
    // A new document is previewed at once, which replaces any earlier drafts and their edits.
    parseText();
}

void TextPasteImportScreen::showOcrWarning()
{
    m_ocrWarning->show();
}

void TextPasteImportScreen::pasteIntoEmptyBox()
{
    // Reached only when no text field has the focus (a focused field pastes by itself).
    if (!WhiteSpace::isBlank(m_box->toPlainText()))
        return;
    // An image or document on the clipboard goes to the reader. Only otherwise is plain clipboard
    // text put in the box.
    if (m_reader->readPasted(QApplication::clipboard()->mimeData()))
        return;
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    m_box->setPlainText(text);
    m_box->document()->setModified(true);
    m_box->setFocus();
    // Focus and cursor end up after the pasted text, ready to type on.
    m_box->moveCursor(QTextCursor::End);
}

void TextPasteImportScreen::primaryAction()
{
    // Once previewed, Ctrl+Enter imports, wherever the cursor is; it previews again only when the
    // box was changed since (a new preview replaces the drafts and their edits). In a draft it
    // always imports.
    QWidget *focus = QApplication::focusWidget();
    // inDraft means the focus lies anywhere inside the card list.
    const bool inDraft = focus && m_draftList->parentWidget()->isAncestorOf(focus);
    // The box is compared untrimmed with the text of the last preview, so even an added blank line
    // previews again.
    if (!m_drafts.isEmpty() && (inDraft || m_box->toPlainText() == m_previewedText))
        importDrafts();
    else
        parseText();
}

void TextPasteImportScreen::parseText()
{
    const QString text = WhiteSpace::trim(m_box->toPlainText());
    if (text.isEmpty()) {
        showSnackBar(this, QStringLiteral("请先粘贴题目文本"));
        return;
    }
    const QList<ParsedQuestion> parsed = TxtParserService::parse(text);
    // Both readers get the same trimmed text, so their results can be compared.
    const BankReading reading = BankReader::read(text);
    // Answers without questions switch to the answer-page mode instead of drafts.
    if (reading.questions.isEmpty() && !reading.keys.isEmpty()) {
        showAnswerPage(reading.keys);
        return;
    }
    // The bank reader's drafts are shown at once when they are the better reading: a student who
    // imports without looking must not store a whole paper as one question.
    if (BankReader::prefer(parsed, reading.questions)) {
        showReading(reading);
        return;
    }
    // The switch to the bank reader is offered only when it found questions and they differ from
    // the plain result.
    showPlain(parsed, !reading.questions.isEmpty() && reading.questions != parsed);
}

void TextPasteImportScreen::parsePlain()
{
    // Going back to the plain reading keeps the offer, so the bank reader stays one tap away. An
    // empty result only shows the snack bar and leaves the drafts as they are.
    showPlain(TxtParserService::parse(WhiteSpace::trim(m_box->toPlainText())), true);
}

void TextPasteImportScreen::showPlain(const QList<ParsedQuestion> &parsed, bool offerSmart)
{
    if (parsed.isEmpty()) {
        showSnackBar(this, QStringLiteral("未解析出题目，请检查格式"));
        return;
    }
    // The flags are set before showDrafts, because the updateTolerantBar it calls reads them.
    m_tolerant = false;
    m_keyConflicts = 0;
    m_tolerantOffered = offerSmart;
    showDrafts(parsed);
}

void TextPasteImportScreen::parseTolerant()
{
    const QString text = WhiteSpace::trim(m_box->toPlainText());
    if (text.isEmpty()) {
        showSnackBar(this, QStringLiteral("请先粘贴题目文本"));
        return;
    }
    // The bank reader is used even when prefer() chose otherwise. An answer-only text has no
    // questions here, so it ends at the snack bar.
    showReading(BankReader::read(text));
}

void TextPasteImportScreen::showReading(const BankReading &reading)
{
    if (reading.questions.isEmpty()) {
        showSnackBar(this, QStringLiteral("未解析出题目，请检查格式"));
        return;
    }
    m_tolerant = true;
    m_tolerantOffered = false;
    m_keyConflicts = reading.keyConflicts;
    showDrafts(reading.questions);
}

void TextPasteImportScreen::showDrafts(const QList<ParsedQuestion> &parsed)
{
    clearDrafts();
    // Recorded for primaryAction, to tell whether the box changed since this preview.
    m_previewedText = m_box->toPlainText();
    // Drafts are appended without cards; only the first batch is built now.
    for (const ImportDraft &d : PasteImport::draftsFrom(parsed))
        m_drafts.append({ d });
    buildMoreCards();
    updateDrafts();
    updateTolerantBar();
}

void TextPasteImportScreen::updateTolerantBar()
{
    // Any draft preview leaves answer-page mode: its keys are dropped and its button is hidden.
    m_answerKeys.clear();
    m_answersButton->setVisible(false);
    m_tolerantBar->setVisible(m_tolerant || m_tolerantOffered);
    m_tolerantText->setText(m_tolerant ? QStringLiteral("已按智能识别解析")
                                       : QStringLiteral("识别到其他题库格式，可按智能识别重新解析"));
    m_tolerantButton->setVisible(!m_tolerant);
    m_plainButton->setVisible(m_tolerant);
}

void TextPasteImportScreen::showAnswerPage(const QList<KeyEntry> &keys)
{
    clearDrafts();
    m_tolerant = false;
    m_tolerantOffered = false;
    updateDrafts();
    m_summary->setVisible(false);
    m_answerKeys = keys;
    m_tolerantBar->setVisible(true);
    // Shows the number of keys read.
    m_tolerantText->setText(QStringLiteral("识别到答案页：%1 个答案").arg(keys.size()));
    m_tolerantButton->setVisible(false);
    m_plainButton->setVisible(false);
    m_answersButton->setVisible(true);
}

void TextPasteImportScreen::fillAnswers()
{
    if (m_answerKeys.isEmpty())
        return;
    // The dialogs below run while the screen stays alive only as long as its owner keeps it, so
    // mounted(self) is checked after each one.
    QPointer<TextPasteImportScreen> self(this);
    const std::optional<Subject> subject
        = showSubjectPickerDialog(this, QStringLiteral("补哪个科目的题目？"));
    // A cancelled pick, or a subject without a stored id, does nothing.
    if (!subject || !subject->id || !mounted(self))
        return;
    DatabaseService &store = DatabaseService::instance();
    AnswerPagePlan plan;
    // When the store action reports failure, the fill stops here.
    if (!runStoreAction(this, QStringLiteral("加载"), [&] {
            plan = AnswerPage::match(m_answerKeys, store.getLatestImportLackingAnswers(*subject->id));
        }))
        return;
    if (plan.fills.isEmpty()) {
        showSnackBar(this, QStringLiteral("「%1」最近导入的题目里没有能补上的答案").arg(subject->name));
        return;
    }
    // What will be written, question by question, before anything is.
    QStringList lines;
    for (const AnswerFill &fill : std::as_const(plan.fills)) {
        // At most 12 questions are listed. For example, 15 fills show 12 lines and then "……".
        if (lines.size() == 12) {
            lines.append(QStringLiteral("……"));
            break;
        }
        QString stem = fill.stem.simplified();
        // Stems longer than 14 characters are cut to 14 and an ellipsis.
        if (stem.size() > 14)
            stem = stem.left(14) + QStringLiteral("…");
        lines.append(QStringLiteral("第%1题 %2 → %3").arg(QString::number(fill.number), stem, fill.answer));
    }
    if (!showConfirmDialog(this, QStringLiteral("补上 %1 道题的答案？").arg(plan.fills.size()),
                           lines.join(u'\n'), QStringLiteral("补上"), false)
        || !mounted(self))
        return;
    // Pairs of stored question id and the answer to write into it.
    QList<std::pair<qint64, QString>> answers;
    for (const AnswerFill &fill : std::as_const(plan.fills))
        answers.append({ fill.questionId, fill.answer });
    int filled = 0;
    if (!runStoreAction(this, QStringLiteral("补答案"), [&] { filled = store.fillMissingAnswers(answers); }))
        return;
    // A non-empty result from tryRefresh falls back to refreshLater.
    if (!AppState::instance().tryRefresh().isEmpty())
        AppState::instance().refreshLater();
    m_imported = true; // nothing typed is left to lose
    // For example, 20 keys and 17 written answers give the note "3 个未匹配".
    const qsizetype unmatched = m_answerKeys.size() - filled;
    QString message = QStringLiteral("已补 %1 道题的答案").arg(filled);
    if (unmatched > 0)
        message += QStringLiteral("，%1 个未匹配").arg(unmatched);
    // The window is taken before the pop, so the snack bar is shown over it after this screen is
    // gone.
    QWidget *window = this->window();
    if (Navigator *nav = Navigator::of(this))
        nav->pop();
    showSnackBar(window, message);
}

ImportDraft TextPasteImportScreen::Draft::current() const
{
    // A built card returns its edited draft; a draft without a card returns its parse unchanged.
    return card ? card->draft() : parsed;
}

void TextPasteImportScreen::buildMoreCards()
{
    // A bank of hundreds of questions would take seconds to lay out as cards: they are built a
    // screenful at a time, as the list is scrolled towards its end.
    constexpr qsizetype Batch = 30;
    // With 75 drafts, successive calls build 0–29, 30–59 and 60–74; further calls build nothing.
    const qsizetype end = std::min(m_drafts.size(), m_built + Batch);
    for (; m_built < end; ++m_built) {
        buildCard(m_drafts[m_built]);
        // Numbers start at 1, following the draft's place in the list.
        m_drafts[m_built].card->setNumber(m_built + 1);
    }
}

void TextPasteImportScreen::buildCard(Draft &d)
{
    auto *card = new DraftCard(d.parsed, m_draftList->parentWidget());
    d.card = card;
    // The index is looked up when the tap happens, because earlier removals shift positions.
    connect(card, &DraftCard::removeRequested, this, [this, card] { removeDraft(indexOf(card)); });
    m_draftList->addWidget(card);
    card->show();
}

qsizetype TextPasteImportScreen::indexOf(const DraftCard *card) const
{
    for (qsizetype i = 0; i < m_drafts.size(); ++i) {
        if (m_drafts[i].card == card)
            return i;
    }
    return -1;
}

void TextPasteImportScreen::clearDrafts()
{
    // Only drafts whose cards were built have widgets to discard.
    for (const Draft &d : std::as_const(m_drafts)) {
        if (d.card)
            discard(d.card);
    }
    m_drafts.clear();
    m_built = 0;
}

void TextPasteImportScreen::discard(QWidget *card)
{
    // Out of the screen at once (its editors go with it); deleted later, as the tap that removes it
    // may still be running in its own button.
    card->hide();
    card->setParent(nullptr);
    card->deleteLater();
}

void TextPasteImportScreen::removeDraft(qsizetype index)
{
    // indexOf gives -1 for a card that is no longer listed, and that is ignored here.
    if (index < 0 || index >= m_drafts.size())
        return;
    if (QWidget *card = m_drafts.takeAt(index).card) {
        discard(card);
        // Cards exist only for the first m_built drafts. Removing one of them shifts the remaining
        // drafts down by one, so m_built still marks the first draft without a card.
        --m_built;
    }
    updateDrafts();
}

void TextPasteImportScreen::updateDrafts()
{
    const int n = int(m_drafts.size());
    int choice = 0;
    for (qsizetype i = 0; i < m_drafts.size(); ++i) {
        // Numbers are set again after each removal, so the cards stay numbered 1, 2, 3… in order.
        if (m_drafts[i].card)
            m_drafts[i].card->setNumber(i + 1);
        // The choice count comes from the parsed draft, so edits on a card do not change the
        // counts.
        choice += m_drafts[i].parsed.isChoice() ? 1 : 0;
    }
    m_usage->setVisible(n == 0);
    m_summary->setVisible(n > 0);
    // The count of answers that disagree with the key is shown only for the bank reader's result.
    const QString conflicts = m_tolerant && m_keyConflicts > 0
        ? QStringLiteral("，%1 题与文末答案不一致").arg(m_keyConflicts)
        : QString();
    // A file with damaged bytes was read with a mark in each one's place: say how many to look for.
    const qsizetype unreadable = m_box->toPlainText().count(QChar(0xFFFD));
    const QString marks
        = unreadable > 0 ? QStringLiteral("有 %1 处字符无法识别，已用 � 标出\n").arg(unreadable) : QString();
    m_summary->setText(
        marks
        + QStringLiteral(
              "解析出 %1 道题（选择题 %2 · 问答 %3）%4\n题干、答案均可修改，不要的题点右上角删除：")
              .arg(QString::number(n), QString::number(choice), QString::number(n - choice), conflicts));
    // Renews the import button's count and enabled state without changing m_importing.
    setImporting(m_importing);
}

void TextPasteImportScreen::setImporting(bool importing)
{
    m_importing = importing;
    const int n = int(m_drafts.size());
    // For example, 12 drafts read "导入 12 题".
    m_importButton->setText(n > 0 ? QStringLiteral("导入 %1 题").arg(n) : QStringLiteral("先解析"));
    m_importButton->setIcon(importing ? QIcon(Spinner::pixmap(20, Colors::White))
                                      : Icons::icon(QStringLiteral("save"), Colors::White, 20));
    m_importButton->setEnabled(n > 0 && !importing);
}

void TextPasteImportScreen::importDrafts()
{
    // A second press while an import is running does nothing.
    if (m_drafts.isEmpty() || m_importing)
        return;
    QPointer<TextPasteImportScreen> self(this);
    const std::optional<SubjectChoice> choice = showSubjectChoiceDialog(
        this, QStringLiteral("导入 %1 道题到哪个科目？").arg(m_drafts.size()), m_preferredSubject);
    // A cancelled dialog, an existing subject without an id, or a screen that is gone ends the
    // import before anything is written.
    if (!choice || (choice->existing && !choice->existing->id) || !mounted(self))
        return;
    setImporting(true);
    // However it ends short of the import (memory running out included), the button comes back.
    const auto stillImportable = qScopeGuard([this] {
        if (!m_imported)
            setImporting(false);
    });

    QList<ImportDraft> drafts;
    for (const Draft &d : std::as_const(m_drafts))
        drafts.append(d.current());
    // A new subject has no id yet: the store gives it one with its questions.
    const QList<Question> questions
        = PasteImport::questionsFrom(drafts, choice->existing ? *choice->existing->id : 0);
    if (questions.isEmpty()) {
        showSnackBar(this, QStringLiteral("没有可导入的题目（题干都是空的）"));
        setImporting(false);
        return;
    }
    Subject subject = choice->existing.value_or(Subject {});
    try {
        // For an existing subject, only the questions are inserted.
        if (choice->existing) {
            DatabaseService::instance().insertQuestions(questions);
        } else {
            // The subject and its questions in one transaction: a failed or empty import leaves no
            // empty subject behind.
            const std::optional<NewSubjectImport> made
                = DatabaseService::instance().insertSubjectWithQuestions(choice->newName, questions);
            // An empty result means nothing was stored, not even the subject.
            if (!made) {
                showSnackBar(this, QStringLiteral("没有可导入的题目（题干都是空的）"));
                setImporting(false);
                return;
            }
            subject = made->subject;
        }
    } catch (const StoreError &e) {
        // One transaction: nothing was stored, and the student can try again.
        setImporting(false);
        showSnackBar(this, QStringLiteral("导入失败: %1").arg(e.message()));
        return;
    }
    // Also makes hasUnsavedText report false, so leaving after the import does not ask.
    m_imported = true;
    Q_EMIT imported();
    // The counts changed whether or not this screen is still shown.
    if (!AppState::instance().tryRefresh().isEmpty())
        AppState::instance().refreshLater();
    // Handlers of imported() or the refresh may have removed this screen.
    if (!mounted(self))
        return;
    // Shown over the window, so that it outlives this screen.
    QWidget *window = this->window();
    const QString message
        = QStringLiteral("已导入 %1 道题到「%2」").arg(QString::number(questions.size()), subject.name);
    if (Navigator *nav = Navigator::of(this))
        nav->pop();
    showSnackBar(window, message);
}

bool TextPasteImportScreen::hasUnsavedText() const
{
    if (m_imported)
        return false;
    // Trimmed text equal to the text the screen opened with does not count as unsaved.
    const QString box = WhiteSpace::trim(m_box->toPlainText());
    if (!box.isEmpty() && box != WhiteSpace::trim(m_initialText))
        return true;
    for (const Draft &d : m_drafts) {
        // Only built cards can hold edits.
        if (d.card && d.card->isEdited())
            return true;
    }
    return false;
}

void TextPasteImportScreen::closeEvent(QCloseEvent *event)
{
    if (!hasUnsavedText()) {
        event->accept();
        return;
    }
    const bool leave
        = showConfirmDialog(this, QStringLiteral("放弃未导入的内容？"),
                            QStringLiteral("输入的题目还没有导入，离开后会丢失。"), QStringLiteral("放弃"));
    // The close goes ahead only when leaving is confirmed.
    event->setAccepted(leave);
}
