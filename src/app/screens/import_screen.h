#pragma once

#include "platform/document_text_reader.h"
#include "text/answer_key.h"
#include "text/paste_import.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class Card;
class GrowingTextEdit;
class QLabel;
struct BankReading;
class QMimeData;
class QPushButton;
class QVBoxLayout;
class ModalOverlay;
class ScrollPage;

/// Gets the text of a picked or dropped document for an import screen: a .txt file at once
/// (TextFile), anything else as a PDF through the platform's DocumentTextReader, behind a progress dialog
/// that shows the page being read and stops the work on "取消". Failures are shown on the screen; nothing is
/// handed on once the screen has gone, and destroying the reader cancels its work.
class DocumentReader : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const QString &text, bool fromOcr)>;

    DocumentReader(QWidget *screen, Done done);
    ~DocumentReader() override;

    void read(const QString &path);
    bool isReading() const { return !m_dialog.isNull(); }

    /// The one local .txt or .pdf file in dragged data, if that is what it holds.
    static std::optional<QString> documentIn(const QMimeData *data);

private:
    void readingFinished();
    void cancelReading();
    void closeDialog();
    void checkShown();

    QPointer<QWidget> m_screen;
    Done m_done;
    QFutureWatcher<DocumentText> m_watcher;
    QPointer<ModalOverlay> m_dialog;
    bool m_cancelled = false;
    bool m_word = false; // the document being read is a word processor's, not a PDF
};

/// The import hub: help for files received in a chat app, "从文件导入（PDF / TXT）" and
/// "粘贴文本批量导入". Both ways end in the paste-import screen; the hub stays underneath.
class ImportScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ImportScreen(QWidget *parent = nullptr);

    /// What choosing `path` in the file dialog does; a dropped file goes the same way.
    void importDocument(const QString &path);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void pickDocument();

    DocumentReader *m_reader;
};

/// Pasted (or recognised, or generated) question text → editable drafts → questions of a subject.
class TextPasteImportScreen : public QWidget
{
    Q_OBJECT
public:
    explicit TextPasteImportScreen(const QString &initialText = {}, bool fromOcr = false,
                                   QWidget *parent = nullptr);
    ~TextPasteImportScreen() override;

    int draftCount() const { return int(m_drafts.size()); }
    /// The subject the picker offers first (the one the opening screen was about).
    void setPreferredSubject(std::optional<qint64> subjectId) { m_preferredSubject = subjectId; }

Q_SIGNALS:
    /// The drafts were stored.
    void imported();

protected:
    void showEvent(QShowEvent *event) override;
    /// Asks before typed text that was never imported is thrown away.
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// One question under review. Its card (which owns the two editors) is built when it comes
    /// near the view; until then the parsed values stand in for the editors.
    struct QaDraft
    {
        ImportDraft parsed;
        Card *card = nullptr;
        QLabel *number = nullptr;
        GrowingTextEdit *stem = nullptr;
        GrowingTextEdit *answer = nullptr;
        QLabel *check = nullptr;

        bool isChoice() const { return parsed.isChoice(); }
        /// The draft as the student left it.
        ImportDraft current() const;
    };

    void parseText();
    void showReading(const BankReading &reading);
    /// The box holds an answer page: offers to fill the answers of a subject's latest import.
    void showAnswerPage(const QList<KeyEntry> &keys);
    void fillAnswers();
    /// The parser's drafts; `offerSmart` shows the offer to read the text as a bank.
    void showPlain(const QList<ParsedQuestion> &parsed, bool offerSmart);
    /// Shows what a draft lacks or contradicts, or hides the line.
    void updateCheck(QaDraft &d);
    /// Reads the box with the parser alone ("改回普通解析"), offering the bank reader again.
    void parsePlain();
    /// Re-reads the box with the bank reader (the offer's "智能识别").
    void parseTolerant();
    void showDrafts(const QList<ParsedQuestion> &parsed);
    void removeDraft(int index);
    void importDrafts();
    void primaryAction();
    void pasteIntoEmptyBox();
    void addDocumentText(const QString &text, bool fromOcr);
    void showOcrWarning();
    void clearDrafts();
    static void discard(QWidget *card);
    void buildCard(QaDraft &draft);
    void buildMoreCards();
    void updateDrafts();
    void updateTolerantBar();
    void setImporting(bool importing);
    bool hasUnsavedText() const;

    QString m_initialText;
    bool m_parsedOnShow = false;
    bool m_importing = false;
    bool m_imported = false;
    std::optional<qint64> m_preferredSubject;
    /// The box's text when the drafts were made: Ctrl+Enter imports them while it is unchanged.
    QString m_previewedText;
    ScrollPage *m_scroll;
    QLabel *m_ocrWarning;
    GrowingTextEdit *m_box;
    QLabel *m_usage;
    QPushButton *m_parseButton;
    QPushButton *m_importButton;
    // The offer to read the box as another bank format, and the way back.
    QWidget *m_tolerantBar;
    QLabel *m_tolerantText;
    QPushButton *m_tolerantButton;
    QPushButton *m_plainButton;
    QPushButton *m_answersButton;
    /// An answer page's entries while the box holds one (a key and no questions).
    QList<KeyEntry> m_answerKeys;
    bool m_tolerantOffered = false;
    bool m_tolerant = false; // the drafts come from the tolerant reading
    int m_droppedExplanations = 0;
    int m_keyConflicts = 0;
    QLabel *m_summary;
    QVBoxLayout *m_draftList;
    QList<QaDraft> m_drafts;
    qsizetype m_built = 0; // drafts [0, m_built) have their card
    DocumentReader *m_reader;
};
