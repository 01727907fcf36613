#include "import_screen.h"

#include "app.h"
#include "app_state.h"
#include "platform/native_features.h"
#include "store/database_service.h"
#include "store/store_error.h"
#include "text/answer_page.h"
#include "text/bank_reader.h"
#include "text/paste_import.h"
#include "text/text_file.h"
#include "text/txt_parser_service.h"
#include "text/white_space.h"
#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/app_bar.h"
#include "widgets/app_dialog.h"
#include "widgets/card.h"
#include "widgets/growing_text_edit.h"
#include "widgets/icon_label.h"
#include "widgets/modal_overlay.h"
#include "widgets/navigator.h"
#include "widgets/scroll_page.h"
#include "widgets/snack_bar.h"
#include "widgets/spinner.h"
#include "widgets/subject_picker.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QColor AmberLight(0xFF, 0xF8, 0xE1);
const QColor AmberDark(0xB2, 0x6A, 0x00);

QLabel *label(const QString &text, int size, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(Theme::font(size, weight));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    l->setWordWrap(true);
    return l;
}

/// A coloured box of text (hints, warnings).
QLabel *noteBox(const QString &text, const QColor &background, const QColor &foreground, int size,
                const QString &objectName, QWidget *parent)
{
    QLabel *l = label(text, size, QFont::Normal, foreground, parent);
    l->setObjectName(objectName);
    l->setStyleSheet(
        QStringLiteral("QLabel#%1 { color: %2; background: %3; border-radius: 10px; padding: 12px; }")
            .arg(objectName, foreground.name(), background.name()));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

/// Ctrl+Enter (either Enter key) on `screen`.
void onCtrlEnter(QWidget *screen, const std::function<void()> &action)
{
    for (const int key : { int(Qt::Key_Return), int(Qt::Key_Enter) }) {
        auto *s = new QShortcut(QKeySequence(int(Qt::CTRL) | key), screen);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(s, &QShortcut::activated, screen, action);
    }
}

bool isTextFile(const QString &path)
{
    return path.toLower().endsWith(QLatin1String(".txt"));
}

/// Word and OpenDocument files (and the legacy .doc, which the reader refuses with a way out).
bool isWordFile(const QString &path)
{
    const QString lower = path.toLower();
    return lower.endsWith(QLatin1String(".docx")) || lower.endsWith(QLatin1String(".odt"))
        || lower.endsWith(QLatin1String(".doc"));
}

/// The progress of a PDF extraction: spinner, the promise of patience, the page being read, and
/// "取消". It cannot be dismissed by a tap beside it; Escape cancels like the button.
class PdfProgressDialog : public ModalOverlay
{
public:
    explicit PdfProgressDialog(QWidget *context)
        : ModalOverlay(context, Placement::Center)
    {
        setObjectName(QStringLiteral("pdfProgressDialog"));
        setAccessibleName(QStringLiteral("正在提取PDF文字"));
        QVBoxLayout *col = panelLayout();
        col->setSpacing(14);
        col->addWidget(new Spinner(36, Colors::Teal, panel()), 0, Qt::AlignHCenter);
        QLabel *text = label(QStringLiteral("正在提取PDF文字…\n扫描版每页约1~3秒，请耐心等待"), Metrics::Body,
                             QFont::Normal, Colors::Text, panel());
        text->setObjectName(QStringLiteral("pdfProgressText"));
        text->setAlignment(Qt::AlignCenter);
        col->addWidget(text);
        m_page = label(QString(), Metrics::Small, QFont::Normal, Colors::TextSecondary, panel());
        m_page->setObjectName(QStringLiteral("pdfProgressPage"));
        m_page->setAlignment(Qt::AlignCenter);
        col->addWidget(m_page);
        auto *cancel = new QPushButton(QStringLiteral("取消"), panel());
        cancel->setObjectName(QStringLiteral("pdfProgressCancel"));
        cancel->setProperty("variant", QStringLiteral("text"));
        cancel->setCursor(Qt::PointingHandCursor);
        cancel->setAutoDefault(false);
        QObject::connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        col->addWidget(cancel, 0, Qt::AlignHCenter);
    }

    void setPage(const QString &text) { m_page->setText(text); }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Only what lies on the panel; a tap beside it does not stop the extraction.
        if (panel()->geometry().contains(event->position().toPoint()))
            QDialog::mousePressEvent(event);
    }

private:
    QLabel *m_page;
};

/// One large action of the hub: icon, title over subtitle, chevron; the whole card is tappable.
Card *photoActionButton(const QString &icon, const QString &title, const QString &subtitle,
                        const QString &objectName, QWidget *parent)
{
    auto *card = new Card(parent);
    card->setObjectName(objectName);
    card->setTappable(true);
    card->setAccessibleName(title);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 12, 16);
    row->setSpacing(14);
    row->addWidget(new IconLabel(icon, 40, Colors::Teal, card));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(label(title, Metrics::TitleMedium, QFont::DemiBold, Colors::Text, card));
    texts->addWidget(label(subtitle, Metrics::Caption, QFont::Normal, Colors::TextSecondary, card));
    row->addLayout(texts, 1);
    row->addWidget(new IconLabel(QStringLiteral("chevron_right"), 24, Colors::Grey, card));
    return card;
}

QString outlinedEditStyle(const QString &objectName, const QColor &text)
{
    return QStringLiteral("GrowingTextEdit#%1 { border: 1px solid #B7C4C2; border-radius: 12px; padding: 6px;"
                          " background: white; color: %2; selection-background-color: #009688; }"
                          "GrowingTextEdit#%1:focus { border: 2px solid #009688; padding: 5px; }")
        .arg(objectName, text.name());
}
} // namespace

// ---------------------------------------------------------------------------------------------

DocumentReader::DocumentReader(QWidget *screen, Done done)
    : QObject(screen)
    , m_screen(screen)
    , m_done(std::move(done))
{
    connect(&m_watcher, &QFutureWatcher<DocumentText>::finished, this, &DocumentReader::readingFinished);
    connect(&m_watcher, &QFutureWatcher<DocumentText>::progressTextChanged, this,
            [this](const QString &text) {
                if (auto *dialog = static_cast<PdfProgressDialog *>(m_dialog.data()))
                    dialog->setPage(text);
            });
}

DocumentReader::~DocumentReader()
{
    // The worker ends at its next page (or inside recognition); nobody waits for it.
    m_watcher.future().cancel();
    closeDialog();
}

std::optional<QString> DocumentReader::documentIn(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return std::nullopt;
    const QString path = data->urls().first().toLocalFile();
    const QString lower = path.toLower();
    if (!lower.endsWith(QLatin1String(".txt")) && !lower.endsWith(QLatin1String(".pdf")) && !isWordFile(path))
        return std::nullopt;
    return path;
}

void DocumentReader::read(const QString &path)
{
    if (isReading() || !mounted(m_screen))
        return;
    if (isTextFile(path)) {
        QString text;
        try {
            text = TextFile::read(path);
        } catch (const TextFileError &e) {
            showSnackBar(m_screen, QStringLiteral("文件读取失败: %1").arg(e.message()));
            return;
        }
        m_done(text, false);
        return;
    }

    m_cancelled = false;
    m_word = isWordFile(path);
    m_watcher.setFuture(NativeFeatures::documents().read(path));
    if (Navigator *nav = Navigator::of(m_screen))
        connect(nav, &Navigator::stackChanged, this, &DocumentReader::checkShown, Qt::UniqueConnection);
    if (m_watcher.isFinished())
        return; // failed at once (no reader): the message follows without a dialog
    auto *dialog = new PdfProgressDialog(m_screen);
    connect(dialog, &QDialog::rejected, this, &DocumentReader::cancelReading);
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    m_dialog = dialog;
    dialog->open();
}

void DocumentReader::cancelReading()
{
    m_cancelled = true;
    m_watcher.future().cancel();
    closeDialog();
}

void DocumentReader::closeDialog()
{
    if (QPointer<ModalOverlay> dialog = m_dialog) {
        m_dialog.clear();
        dialog->hide();
        dialog->deleteLater();
    }
}

void DocumentReader::checkShown()
{
    // The screen was left while a PDF was being read: stop, and open nothing afterwards.
    if (isReading() && !mounted(m_screen))
        cancelReading();
}

void DocumentReader::readingFinished()
{
    closeDialog();
    if (m_cancelled || !mounted(m_screen))
        return;
    QString text;
    bool ocr = false;
    try {
        const DocumentText result = DocumentTextReader::result(m_watcher.future());
        text = WhiteSpace::trim(result.text);
        ocr = result.ocr;
    } catch (const DocumentTextError &e) {
        showSnackBar(m_screen,
                     (m_word ? QStringLiteral("文档读取失败: %1") : QStringLiteral("PDF提取失败: %1"))
                         .arg(e.message()));
        return;
    } catch (const std::exception &e) {
        showSnackBar(m_screen,
                     (m_word ? QStringLiteral("文档读取失败: %1") : QStringLiteral("PDF提取失败: %1"))
                         .arg(QString::fromLocal8Bit(e.what())));
        return;
    }
    if (text.isEmpty()) {
        showSnackBar(m_screen,
                     m_word ? QStringLiteral("文档里没有文字（可能只有图片）")
                            : QStringLiteral("PDF里没有识别出文字（可能是空白页或图片质量太低）"));
        return;
    }
    m_done(text, ocr);
}

// ---------------------------------------------------------------------------------------------

ImportScreen::ImportScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("importScreen"));
    Theme::markPage(this);
    setAcceptDrops(true);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("导入题目"), this);
    bar->setBackVisible(true);
    root->addWidget(bar);

    auto *scroll = new ScrollPage(this);
    scroll->setObjectName(QStringLiteral("importScroll"));
    scroll->setPadding(Metrics::PagePadding, Metrics::PagePadding, Metrics::PagePadding, 24);
    QWidget *content = scroll->content();
    QVBoxLayout *col = scroll->column();
    col->setSpacing(Metrics::Gap);
    root->addWidget(scroll, 1);

    auto *help = new Card(content);
    help->setObjectName(QStringLiteral("importHelpCard"));
    help->setStyleSheet(
        QStringLiteral("Card#importHelpCard { background: %1; border: none; }").arg(Colors::TealTint.name()));
    auto *helpCol = new QVBoxLayout(help);
    helpCol->setContentsMargins(16, 14, 16, 16);
    helpCol->setSpacing(8);
    auto *helpHead = new QHBoxLayout;
    helpHead->setSpacing(8);
    helpHead->addWidget(new IconLabel(QStringLiteral("chat"), 22, Colors::TealDark, help));
    helpHead->addWidget(label(QStringLiteral("微信收到的资料怎么导入？"), Metrics::Body, QFont::DemiBold,
                              Colors::TealDark, help),
                        1);
    helpCol->addLayout(helpHead);
    QLabel *steps = label(QStringLiteral("① 在电脑版微信里打开收到的 PDF / 文件\n"
                                         "② 右键它 → \"另存为\"，存到电脑上\n"
                                         "③ 点下方\"从文件导入\"选择它，或把它拖进本窗口\n"
                                         "④ 自动提取文字 → 预览 → 选科目 → 导入完成"),
                          Metrics::Small, QFont::Normal, Colors::Text, help);
    steps->setObjectName(QStringLiteral("importHelpSteps"));
    helpCol->addWidget(steps);
    col->addWidget(help);

    Card *pick = photoActionButton(QStringLiteral("picture_as_pdf"),
                                   QStringLiteral("从文件导入（Word / PDF / TXT）"),
                                   QStringLiteral("按上方步骤把微信资料存到电脑后，从这里选择"),
                                   QStringLiteral("pickDocumentCard"), content);
    connect(pick, &Card::clicked, this, &ImportScreen::pickDocument);
    col->addWidget(pick);
    Card *paste = photoActionButton(QStringLiteral("content_paste"), QStringLiteral("粘贴文本批量导入"),
                                    QStringLiteral("适用于复制来的题库文本，如\"1、题目… 答案：…\""),
                                    QStringLiteral("pasteTextCard"), content);
    connect(paste, &Card::clicked, this, [this] { openTextPasteImportScreen(this, QString(), false); });
    col->addWidget(paste);

    auto *tips = new Card(content);
    tips->setObjectName(QStringLiteral("importTipsCard"));
    auto *tipsCol = new QVBoxLayout(tips);
    tipsCol->setContentsMargins(16, 14, 16, 16);
    tipsCol->setSpacing(8);
    auto *tipsHead = new QHBoxLayout;
    tipsHead->setSpacing(8);
    tipsHead->addWidget(new IconLabel(QStringLiteral("lightbulb"), 22, Colors::Orange, tips));
    tipsHead->addWidget(label(QStringLiteral("使用提示"), Metrics::Body, QFont::DemiBold, Colors::Text, tips),
                        1);
    tipsCol->addLayout(tipsHead);
    QLabel *tipsText = label(QStringLiteral("1. 扫描件尽量清晰端正，光线均匀，识别更准\n"
                                            "2. OCR识别结果可手动编辑修正\n"
                                            "3. 答案页（如\"1-5 BCADB\"）按题号补到最近导入缺答案的题\n"
                                            "4. 批量文本格式：每题\"数字、题干\"换行\"答案：…\""),
                             Metrics::Small, QFont::Normal, Colors::TextSecondary, tips);
    tipsText->setObjectName(QStringLiteral("importTipsText"));
    tipsCol->addWidget(tipsText);
    col->addWidget(tips);
    col->addStretch(1);

    m_reader = new DocumentReader(
        this, [this](const QString &text, bool fromOcr) { openTextPasteImportScreen(this, text, fromOcr); });
}

void ImportScreen::pickDocument()
{
    QPointer<ImportScreen> self(this);
    // Where the last file came from, else the documents folder when there is one (a folder that
    // does not exist would be taken as a file name).
    static QString lastFolder;
    QString folder = lastFolder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QFileInfo(folder).isDir())
            folder = QDir::homePath();
    }
    // Upper-case extensions too: file names from Windows and chat apps often are.
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("选择 Word、PDF 或 TXT 文件"), folder,
        QStringLiteral("Word / PDF / TXT (*.docx *.odt *.doc *.pdf *.txt *.DOCX *.ODT *.DOC *.PDF *.TXT)"));
    if (path.isEmpty() || !mounted(self))
        return;
    lastFolder = QFileInfo(path).absolutePath();
    importDocument(path);
}

void ImportScreen::importDocument(const QString &path)
{
    m_reader->read(path);
}

void ImportScreen::dragEnterEvent(QDragEnterEvent *event)
{
    if (DocumentReader::documentIn(event->mimeData()))
        event->acceptProposedAction();
}

void ImportScreen::dropEvent(QDropEvent *event)
{
    if (const std::optional<QString> path = DocumentReader::documentIn(event->mimeData())) {
        event->acceptProposedAction();
        importDocument(*path);
    }
}

// ---------------------------------------------------------------------------------------------

TextPasteImportScreen::TextPasteImportScreen(const QString &initialText, bool fromOcr, QWidget *parent)
    : QWidget(parent)
    , m_initialText(initialText)
{
    setObjectName(QStringLiteral("textPasteImportScreen"));
    Theme::markPage(this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *bar = new AppBar(QStringLiteral("粘贴文本批量导入"), this);
    bar->setBackVisible(true);
    root->addWidget(bar);

    m_scroll = new ScrollPage(this);
    m_scroll->setObjectName(QStringLiteral("pasteImportScroll"));
    m_scroll->setPadding(Metrics::PagePadding, Metrics::PagePadding, Metrics::PagePadding, 24);
    QWidget *content = m_scroll->content();
    QVBoxLayout *col = m_scroll->column();
    col->setSpacing(Metrics::Gap);
    root->addWidget(m_scroll, 1);

    m_ocrWarning = noteBox(QStringLiteral("本内容来自PDF识别（手写/扫描版准确率有限），导入前请抽查校对"),
                           AmberLight, AmberDark, Metrics::Caption, QStringLiteral("ocrWarning"), content);
    m_ocrWarning->setVisible(fromOcr);
    col->addWidget(m_ocrWarning);

    m_box = new GrowingTextEdit(6, 12, content);
    m_box->setObjectName(QStringLiteral("pasteBox"));
    m_box->setFont(Theme::font(15));
    m_box->setStyleSheet(outlinedEditStyle(QStringLiteral("pasteBox"), Colors::Text));
    m_box->setPlaceholderText(
        QStringLiteral("把题库文字粘贴到这里\n\n每题格式：\n1、题干内容\n答案：答案内容\n\n"
                       "选择题则为：\n1、题干\nA. 选项A\nB. 选项B\n答案：C"));
    if (!initialText.isEmpty())
        m_box->setPlainText(initialText);
    m_box->viewport()->installEventFilter(this);
    m_box->viewport()->setAcceptDrops(true);
    col->addWidget(m_box);

    m_usage = noteBox(
        QStringLiteral(
            "两种用法：\n· 微信收到的 PDF：先在电脑版微信里右键它\n  → \"另存为\"存到电脑\n"
            "  → 拖到上面输入框，或返回上一页点\"从文件导入\"\n· 已有文字题库：直接粘贴到上面输入框\n\n"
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
        b->setAutoDefault(false);
        buttons->addWidget(b, 1);
    }
    connect(m_parseButton, &QPushButton::clicked, this, &TextPasteImportScreen::parseText);
    connect(m_importButton, &QPushButton::clicked, this, &TextPasteImportScreen::importDrafts);
    col->addLayout(buttons);

    // One line over the drafts when the box reads better as another bank format, and the way back.
    m_tolerantBar = new QWidget(content);
    m_tolerantBar->setObjectName(QStringLiteral("tolerantBar"));
    m_tolerantBar->setAttribute(Qt::WA_StyledBackground);
    // Slimmer buttons than the page's, so the line keeps its height whichever button it shows.
    m_tolerantBar->setStyleSheet(
        QStringLiteral("QWidget#tolerantBar { background: %1; border-radius: 10px; }"
                       "QWidget#tolerantBar QPushButton { min-height: 36px; padding: 0 14px; }")
            .arg(Colors::TealTint.name()));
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
    m_answersButton->setVisible(false);
    for (QPushButton *b : { m_tolerantButton, m_plainButton, m_answersButton }) {
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoDefault(false);
        barRow->addWidget(b, 0, Qt::AlignVCenter);
    }
    connect(m_tolerantButton, &QPushButton::clicked, this, &TextPasteImportScreen::parseTolerant);
    connect(m_plainButton, &QPushButton::clicked, this, &TextPasteImportScreen::parsePlain);
    connect(m_answersButton, &QPushButton::clicked, this, &TextPasteImportScreen::fillAnswers);
    col->addWidget(m_tolerantBar);

    m_summary = label(QString(), Metrics::Caption, QFont::Normal, Colors::TextSecondary, content);
    m_summary->setObjectName(QStringLiteral("draftSummary"));
    col->addWidget(m_summary);
    auto *list = new QWidget(content);
    list->setObjectName(QStringLiteral("draftList"));
    // One sheet for every card: a sheet per widget costs more than the rest of a card.
    list->setStyleSheet(outlinedEditStyle(QStringLiteral("draftAnswer"), Colors::Green)
                        + QStringLiteral("GrowingTextEdit#draftStem { background: transparent; color: %1; }"
                                         "QLabel#draftNumber { color: %2; background: transparent; }"
                                         "QLabel#draftOptions { color: %3; background: transparent; }")
                              .arg(Colors::Text.name(), Colors::Grey.name(), Colors::TextSecondary.name()));
    m_draftList = new QVBoxLayout(list);
    m_draftList->setContentsMargins(0, 0, 0, 0);
    m_draftList->setSpacing(10);
    col->addWidget(list);
    col->addStretch(1);

    const auto nearEnd = [this] {
        const QScrollBar *bar = m_scroll->verticalScrollBar();
        if (m_built < m_drafts.size() && bar->value() >= bar->maximum() - m_scroll->viewport()->height())
            buildMoreCards();
    };
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, nearEnd);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, nearEnd);

    onCtrlEnter(this, [this] { primaryAction(); });
    auto *paste = new QShortcut(QKeySequence::Paste, this);
    paste->setContext(Qt::WidgetWithChildrenShortcut);
    connect(paste, &QShortcut::activated, this, &TextPasteImportScreen::pasteIntoEmptyBox);

    m_reader
        = new DocumentReader(this, [this](const QString &text, bool ocr) { addDocumentText(text, ocr); });
    updateDrafts();
    updateTolerantBar();
}

TextPasteImportScreen::~TextPasteImportScreen() = default;

void TextPasteImportScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_parsedOnShow)
        return;
    m_parsedOnShow = true;
    if (!m_initialText.isEmpty())
        QTimer::singleShot(0, this, &TextPasteImportScreen::parseText);
}

bool TextPasteImportScreen::eventFilter(QObject *watched, QEvent *event)
{
    // A .txt, .pdf or Word file dropped on the box is read as if picked on the hub; other drops are the
    // box's.
    if (watched == m_box->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto *drag = static_cast<QDragMoveEvent *>(event);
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

void TextPasteImportScreen::addDocumentText(const QString &text, bool fromOcr)
{
    // Typed text stays: the document's text goes after it.
    const QString current = m_box->toPlainText();
    m_box->setPlainText(WhiteSpace::isBlank(current) ? text : current + QStringLiteral("\n\n") + text);
    m_box->document()->setModified(true);
    if (fromOcr)
        showOcrWarning();
    parseText();
}

void TextPasteImportScreen::showOcrWarning()
{
    m_ocrWarning->show();
}

void TextPasteImportScreen::pasteIntoEmptyBox()
{
    // Reached only when no text field has the focus (a focused field pastes by itself).
    const QString text = QApplication::clipboard()->text();
    if (!WhiteSpace::isBlank(m_box->toPlainText()) || text.isEmpty())
        return;
    m_box->setPlainText(text);
    m_box->document()->setModified(true);
    m_box->setFocus();
    m_box->moveCursor(QTextCursor::End);
}

void TextPasteImportScreen::primaryAction()
{
    // Once previewed, Ctrl+Enter imports, wherever the cursor is; it previews again only when the
    // box was changed since (a new preview replaces the drafts and their edits). In a draft it
    // always imports.
    QWidget *focus = QApplication::focusWidget();
    const bool inDraft = focus && m_draftList->parentWidget()->isAncestorOf(focus);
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
    const BankReading reading = BankReader::read(text);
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
    showPlain(parsed, !reading.questions.isEmpty() && reading.questions != parsed);
}

void TextPasteImportScreen::parsePlain()
{
    showPlain(TxtParserService::parse(WhiteSpace::trim(m_box->toPlainText())), true);
}

void TextPasteImportScreen::showPlain(const QList<ParsedQuestion> &parsed, bool offerSmart)
{
    if (parsed.isEmpty()) {
        showSnackBar(this, QStringLiteral("未解析出题目，请检查格式"));
        return;
    }
    m_tolerant = false;
    m_droppedExplanations = 0;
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
    m_droppedExplanations = reading.explanations;
    m_keyConflicts = reading.keyConflicts;
    showDrafts(reading.questions);
}

void TextPasteImportScreen::updateCheck(QaDraft &d)
{
    if (!d.check)
        return;
    QString text;
    if (WhiteSpace::isBlank(d.answer->toPlainText()))
        text = QStringLiteral("缺少答案，导入后会放进整理预备区");
    else if (d.parsed.keyConflict && d.answer->toPlainText() == d.parsed.answer)
        text = QStringLiteral("与文末答案（%1）不一致，请核对").arg(d.parsed.keyAnswer);
    d.check->setText(text);
    d.check->setVisible(!text.isEmpty());
}

void TextPasteImportScreen::showDrafts(const QList<ParsedQuestion> &parsed)
{
    clearDrafts();
    m_previewedText = m_box->toPlainText();
    for (const ImportDraft &d : PasteImport::draftsFrom(parsed))
        m_drafts.append({ d });
    buildMoreCards();
    updateDrafts();
    updateTolerantBar();
}

void TextPasteImportScreen::updateTolerantBar()
{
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
    m_tolerantText->setText(QStringLiteral("识别到答案页：%1 个答案").arg(keys.size()));
    m_tolerantButton->setVisible(false);
    m_plainButton->setVisible(false);
    m_answersButton->setVisible(true);
}

void TextPasteImportScreen::fillAnswers()
{
    if (m_answerKeys.isEmpty())
        return;
    QPointer<TextPasteImportScreen> self(this);
    const std::optional<Subject> subject
        = showSubjectPickerDialog(this, QStringLiteral("补哪个科目的题目？"));
    if (!subject || !subject->id || !mounted(self))
        return;
    DatabaseService &store = DatabaseService::instance();
    AnswerPagePlan plan;
    try {
        plan = AnswerPage::match(m_answerKeys, store.getLatestImportLackingAnswers(*subject->id));
    } catch (const StoreError &e) {
        showSnackBar(this, QStringLiteral("加载失败: %1").arg(e.message()));
        return;
    }
    if (plan.fills.isEmpty()) {
        showSnackBar(this, QStringLiteral("「%1」最近导入的题目里没有能补上的答案").arg(subject->name));
        return;
    }
    // What will be written, question by question, before anything is.
    QStringList lines;
    for (const AnswerFill &fill : std::as_const(plan.fills)) {
        if (lines.size() == 12) {
            lines.append(QStringLiteral("……"));
            break;
        }
        QString stem = fill.stem.simplified();
        if (stem.size() > 14)
            stem = stem.left(14) + QStringLiteral("…");
        lines.append(QStringLiteral("第%1题 %2 → %3").arg(QString::number(fill.number), stem, fill.answer));
    }
    if (!showConfirmDialog(this, QStringLiteral("补上 %1 道题的答案？").arg(plan.fills.size()),
                           lines.join(u'\n'), QStringLiteral("补上"), false)
        || !mounted(self))
        return;
    QList<std::pair<qint64, QString>> answers;
    for (const AnswerFill &fill : std::as_const(plan.fills))
        answers.append({ fill.questionId, fill.answer });
    int filled = 0;
    try {
        filled = store.fillMissingAnswers(answers);
    } catch (const StoreError &e) {
        showSnackBar(this, QStringLiteral("补答案失败: %1").arg(e.message()));
        return;
    }
    try {
        AppState::instance().refresh();
    } catch (const StoreError &) {
        AppState::instance().refreshLater();
    }
    m_imported = true; // nothing typed is left to lose
    const qsizetype unmatched = m_answerKeys.size() - filled;
    QString message = QStringLiteral("已补 %1 道题的答案").arg(filled);
    if (unmatched > 0)
        message += QStringLiteral("，%1 个未匹配").arg(unmatched);
    QWidget *window = this->window();
    if (Navigator *nav = Navigator::of(this))
        nav->pop();
    showSnackBar(window, message);
}

ImportDraft TextPasteImportScreen::QaDraft::current() const
{
    if (!card)
        return parsed;
    return { stem->toPlainText(), answer->toPlainText(), parsed.options };
}

void TextPasteImportScreen::buildMoreCards()
{
    // A bank of hundreds of questions would take seconds to lay out as cards: they are built a
    // screenful at a time, as the list is scrolled towards its end.
    constexpr qsizetype Batch = 30;
    const qsizetype end = std::min(m_drafts.size(), m_built + Batch);
    for (; m_built < end; ++m_built) {
        buildCard(m_drafts[m_built]);
        m_drafts[m_built].number->setText(QStringLiteral("%1.").arg(m_built + 1));
    }
}

void TextPasteImportScreen::buildCard(QaDraft &d)
{
    const QString stem = d.parsed.stem;
    const QString answer = d.parsed.answer;
    d.card = new Card(m_draftList->parentWidget());
    d.card->setObjectName(QStringLiteral("draftCard"));
    auto *col = new QVBoxLayout(d.card);
    col->setContentsMargins(12, 8, 6, 12);
    col->setSpacing(6);

    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    d.number = new QLabel(d.card);
    d.number->setObjectName(QStringLiteral("draftNumber"));
    d.number->setFont(Theme::font(Metrics::Body, QFont::Medium));
    d.number->setWordWrap(false);
    d.number->setContentsMargins(0, 4, 0, 0); // level with the first line of the stem
    top->addWidget(d.number, 0, Qt::AlignTop);
    d.stem = new GrowingTextEdit(1, 4, d.card);
    d.stem->setObjectName(QStringLiteral("draftStem"));
    d.stem->setFont(Theme::font(Metrics::Body));
    d.stem->setPlaceholderText(QStringLiteral("题干"));
    d.stem->setFrameShape(QFrame::NoFrame);
    d.stem->setPlainText(stem);
    top->addWidget(d.stem, 1);
    auto *remove = new QToolButton(d.card);
    remove->setObjectName(QStringLiteral("draftDelete"));
    remove->setProperty("variant", QStringLiteral("icon"));
    remove->setIcon(Icons::icon(QStringLiteral("delete_outline"), Colors::Grey, 22));
    remove->setIconSize(QSize(22, 22));
    remove->setToolTip(QStringLiteral("不要这道题"));
    remove->setAccessibleName(QStringLiteral("不要这道题"));
    remove->setCursor(Qt::PointingHandCursor);
    top->addWidget(remove, 0, Qt::AlignTop);
    col->addLayout(top);

    if (d.isChoice()) {
        QStringList lines;
        for (const auto &[letter, text] : *d.parsed.options)
            lines.append(QStringLiteral("%1. %2").arg(letter, text));
        auto *opts = new QLabel(lines.join(u'\n'), d.card);
        opts->setObjectName(QStringLiteral("draftOptions"));
        opts->setFont(Theme::font(Metrics::Small));
        opts->setWordWrap(true);
        opts->setContentsMargins(4, 0, 0, 0);
        col->addWidget(opts);
    }

    d.answer = new GrowingTextEdit(1, 4, d.card);
    d.answer->setObjectName(QStringLiteral("draftAnswer"));
    d.answer->setFont(Theme::font(15));
    d.answer->setPlaceholderText(d.isChoice() ? QStringLiteral("答案（选项字母）") : QStringLiteral("答案"));
    d.answer->setPlainText(answer);
    auto *answerRow = new QHBoxLayout;
    answerRow->setContentsMargins(0, 0, 6, 0);
    answerRow->addWidget(d.answer);
    col->addLayout(answerRow);

    // What the student should look at before importing: an answer that is missing, or one that the
    // paper's key contradicts (the answer written at the question was kept).
    d.check = new QLabel(d.card);
    d.check->setObjectName(QStringLiteral("draftCheck"));
    d.check->setFont(Theme::font(Metrics::Small));
    d.check->setWordWrap(true);
    d.check->setContentsMargins(4, 0, 0, 0);
    QPalette checkPalette = d.check->palette();
    checkPalette.setColor(QPalette::WindowText, Colors::YellowDark);
    d.check->setPalette(checkPalette);
    col->addWidget(d.check);
    updateCheck(d);
    connect(d.answer, &QPlainTextEdit::textChanged, this, [this, card = d.card] {
        for (QaDraft &draft : m_drafts) {
            if (draft.card == card)
                updateCheck(draft);
        }
    });

    // The card is found by identity: positions change as drafts are removed.
    Card *card = d.card;
    connect(remove, &QToolButton::clicked, this, [this, card] {
        for (qsizetype i = 0; i < m_drafts.size(); ++i) {
            if (m_drafts[i].card == card) {
                removeDraft(int(i));
                return;
            }
        }
    });
    m_draftList->addWidget(d.card);
    d.card->show();
}

void TextPasteImportScreen::clearDrafts()
{
    for (const QaDraft &d : std::as_const(m_drafts)) {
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

void TextPasteImportScreen::removeDraft(int index)
{
    if (index < 0 || index >= m_drafts.size())
        return;
    if (QWidget *card = m_drafts.takeAt(index).card) {
        discard(card);
        --m_built;
    }
    updateDrafts();
}

void TextPasteImportScreen::updateDrafts()
{
    const int n = int(m_drafts.size());
    int choice = 0;
    for (qsizetype i = 0; i < m_drafts.size(); ++i) {
        if (m_drafts[i].number)
            m_drafts[i].number->setText(QStringLiteral("%1.").arg(i + 1));
        choice += m_drafts[i].isChoice() ? 1 : 0;
    }
    m_usage->setVisible(n == 0);
    m_summary->setVisible(n > 0);
    QString dropped = m_tolerant && m_droppedExplanations > 0
        ? QStringLiteral("，已略去 %1 段解析").arg(m_droppedExplanations)
        : QString();
    if (m_tolerant && m_keyConflicts > 0)
        dropped += QStringLiteral("，%1 题与文末答案不一致").arg(m_keyConflicts);
    // A file with damaged bytes was read with a mark in each one's place: say how many to look for.
    const qsizetype unreadable = m_box->toPlainText().count(QChar(0xFFFD));
    const QString marks
        = unreadable > 0 ? QStringLiteral("有 %1 处字符无法识别，已用 � 标出\n").arg(unreadable) : QString();
    m_summary->setText(
        marks
        + QStringLiteral(
              "解析出 %1 道题（选择题 %2 · 问答 %3）%4\n题干、答案均可修改，不要的题点右上角删除：")
              .arg(QString::number(n), QString::number(choice), QString::number(n - choice), dropped));
    setImporting(m_importing);
}

void TextPasteImportScreen::setImporting(bool importing)
{
    m_importing = importing;
    const int n = int(m_drafts.size());
    m_importButton->setText(n > 0 ? QStringLiteral("导入 %1 题").arg(n) : QStringLiteral("先解析"));
    m_importButton->setIcon(importing ? QIcon(Spinner::pixmap(20, Colors::White))
                                      : Icons::icon(QStringLiteral("save"), Colors::White, 20));
    m_importButton->setEnabled(n > 0 && !importing);
}

void TextPasteImportScreen::importDrafts()
{
    if (m_drafts.isEmpty() || m_importing)
        return;
    QPointer<TextPasteImportScreen> self(this);
    const std::optional<SubjectChoice> choice = showSubjectChoiceDialog(
        this, QStringLiteral("导入 %1 道题到哪个科目？").arg(m_drafts.size()), m_preferredSubject);
    if (!choice || (choice->existing && !choice->existing->id) || !mounted(self))
        return;
    setImporting(true);

    QList<ImportDraft> drafts;
    for (const QaDraft &d : std::as_const(m_drafts))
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
        if (choice->existing) {
            DatabaseService::instance().insertQuestions(questions);
        } else {
            // The subject and its questions in one transaction: a failed or empty import leaves no
            // empty subject behind.
            const std::optional<NewSubjectImport> made
                = DatabaseService::instance().insertSubjectWithQuestions(choice->newName, questions);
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
    m_imported = true;
    Q_EMIT imported();
    // The counts changed whether or not this screen is still shown.
    try {
        AppState::instance().refresh();
    } catch (const StoreError &) {
        AppState::instance().refreshLater();
    }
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
    const QString box = WhiteSpace::trim(m_box->toPlainText());
    if (!box.isEmpty() && box != WhiteSpace::trim(m_initialText))
        return true;
    for (const QaDraft &d : m_drafts) {
        if (d.card && (d.stem->document()->isModified() || d.answer->document()->isModified()))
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
    event->setAccepted(leave);
}
