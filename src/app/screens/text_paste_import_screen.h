#pragma once

#include "platform/document_files.h"
#include "text/answer_key.h"
#include "text/paste_import.h"

#include <QWidget>

#include <functional>
#include <optional>

class DocumentReader;
class DraftCard;
class GrowingTextEdit;
class QLabel;
struct BankReading;
class QPushButton;
class QVBoxLayout;
class ScrollPage;

/// Pasted (or recognised, or generated) question text → editable drafts → questions of a subject.
class TextPasteImportScreen : public QWidget
{
    Q_OBJECT
public:
    /// `ocrSource`: the kind of file recognised text came from, named in the warning above the box.
    explicit TextPasteImportScreen(const QString &initialText = {}, bool fromOcr = false,
                                   DocumentFiles::Kind ocrSource = DocumentFiles::Kind::Pdf,
                                   QWidget *parent = nullptr);

    /// The warning above recognised text: a PDF's scanned pages, a picture, or the pictures of a
    /// scanned Word file.
    static QString ocrWarningText(DocumentFiles::Kind source);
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
    /// One question under review. Its card is built when it comes near the view; until then the
    /// parsed values stand in for it.
    struct Draft
    {
        ImportDraft parsed;
        DraftCard *card = nullptr;

        /// The draft as the student left it.
        ImportDraft current() const;
    };

    /// `action` with an out-of-memory shown as a refusal (ImportUi::withinMemory).
    std::function<void()> guarded(void (TextPasteImportScreen::*action)());
    void parseText();
    void showReading(const BankReading &reading);
    /// The box holds an answer page: offers to fill the answers of a subject's latest import.
    void showAnswerPage(const QList<KeyEntry> &keys);
    void fillAnswers();
    /// The parser's drafts; `offerSmart` shows the offer to read the text as a bank.
    void showPlain(const QList<ParsedQuestion> &parsed, bool offerSmart);
    /// Reads the box with the parser alone ("改回普通解析"), offering the bank reader again.
    void parsePlain();
    /// Re-reads the box with the bank reader (the offer's "智能识别").
    void parseTolerant();
    void showDrafts(const QList<ParsedQuestion> &parsed);
    void removeDraft(qsizetype index);
    void importDrafts();
    void primaryAction();
    void pasteIntoEmptyBox();
    void addDocumentText(const QString &text, bool fromOcr, DocumentFiles::Kind kind);
    void showOcrWarning();
    void clearDrafts();
    static void discard(QWidget *card);
    /// The position of the draft whose card `card` is; positions change as drafts are removed.
    qsizetype indexOf(const DraftCard *card) const;
    void buildCard(Draft &draft);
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
    int m_keyConflicts = 0;
    QLabel *m_summary;
    QVBoxLayout *m_draftList;
    QList<Draft> m_drafts;
    qsizetype m_built = 0; // drafts [0, m_built) have their card
    DocumentReader *m_reader;
};
