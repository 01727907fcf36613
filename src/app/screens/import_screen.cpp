/*
 * Serves as the hub for bringing questions in. It offers help text, a file picker, a paste-text
 * entry and usage tips. A document can arrive by picking it, by dropping it on the window, or by
 * pressing Ctrl+V. Each route ends in the one DocumentReader, whose callback opens the text paste
 * import screen with the extracted text, whether it came from OCR, and the file kind. The
 * paste-text card skips the reader and opens that screen with no text.
 */
#include "import_screen.h"

#include "app.h"
#include "document_reader.h"
#include "import_ui.h"
#include "platform/document_files.h"
#include "theme/colors.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "widgets/app_bar.h"
#include "widgets/card.h"
#include "widgets/icon_label.h"
#include "widgets/navigator.h"
#include "widgets/scroll_page.h"

#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QStandardPaths>
#include <QVBoxLayout>

using ImportUi::label;

namespace {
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
} // namespace

ImportScreen::ImportScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("importScreen"));
    Theme::markPage(this);
    // Without this flag, Qt never sends dragEnterEvent or dropEvent to this widget.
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
                                   QStringLiteral("从文件导入（Word / PDF / 图片）"),
                                   QStringLiteral("按上方步骤把微信资料存到电脑后，从这里选择"),
                                   QStringLiteral("pickDocumentCard"), content);
    connect(pick, &Card::clicked, this, &ImportScreen::pickDocument);
    col->addWidget(pick);
    Card *paste = photoActionButton(QStringLiteral("content_paste"), QStringLiteral("粘贴文本批量导入"),
                                    QStringLiteral("适用于复制来的题库文本，如\"1、题目… 答案：…\""),
                                    QStringLiteral("pasteTextCard"), content);
    // Opens the paste import with empty text, marked as not coming from OCR.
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
                                            "4. 批量文本格式：每题\"数字、题干\"换行\"答案：…\"\n"
                                            "5. 截图可在本页直接按 Ctrl+V 粘贴识别"),
                             Metrics::Small, QFont::Normal, Colors::TextSecondary, tips);
    tipsText->setObjectName(QStringLiteral("importTipsText"));
    tipsCol->addWidget(tipsText);
    col->addWidget(tips);
    col->addStretch(1);

    // Every reading path, whether picked, dropped or pasted, ends here with the extracted text,
    // the OCR flag and the file kind.
    m_reader = new DocumentReader(this, [this](const QString &text, bool fromOcr, DocumentFiles::Kind kind) {
        openTextPasteImportScreen(this, text, fromOcr, kind);
    });
    // A screenshot or a copied file pasted on the hub is read like a picked file.
    auto *pasteKey = new QShortcut(QKeySequence::Paste, this);
    // Fires only while focus is on this screen or one of its children, so a paste on another
    // screen does not reach the reader.
    pasteKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(pasteKey, &QShortcut::activated, this,
            [this] { m_reader->readPasted(QGuiApplication::clipboard()->mimeData()); });
}

// Asks for one file, remembers its folder, and passes the path to importDocument.
void ImportScreen::pickDocument()
{
    QPointer<ImportScreen> self(this);
    // Where the last file came from, else the documents folder when there is one (a folder that
    // does not exist would be taken as a file name).
    static QString lastFolder;
    // Static, so every ImportScreen in the process shares the last folder for as long as the
    // process runs.
    QString folder = lastFolder;
    // A remembered folder that has since been removed also falls back to the documents folder, and
    // from there to the home folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QFileInfo(folder).isDir())
            folder = QDir::homePath();
    }
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("选择 Word、PDF、图片或 TXT 文件"),
                                                      folder, DocumentFiles::dialogFilter());
    // An empty path means the dialog was cancelled. The dialog is modal, so the screen may have
    // been destroyed before it returned.
    if (path.isEmpty() || !mounted(self))
        return;
    // Updated only after a successful pick, so cancelling keeps the folder from before.
    lastFolder = QFileInfo(path).absolutePath();
    importDocument(path);
}

// The single entry point for a path, shared by the file picker and by drag and drop.
void ImportScreen::importDocument(const QString &path)
{
    m_reader->read(path);
}

void ImportScreen::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepts the drag only when documentIn finds a document in the data. Anything else is
    // refused, so no drop follows.
    if (DocumentReader::documentIn(event->mimeData()))
        event->acceptProposedAction();
}

void ImportScreen::dropEvent(QDropEvent *event)
{
    // The drop checks the data again and reads the path documentIn returns.
    if (const std::optional<QString> path = DocumentReader::documentIn(event->mimeData())) {
        event->acceptProposedAction();
        importDocument(*path);
    }
}
