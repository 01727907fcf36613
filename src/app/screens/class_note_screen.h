#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class Card;
class GrowingTextEdit;
class QLabel;
class QVBoxLayout;
class QWidget;

/// Quick notes in class: one key point per entry, the words to recall marked with 【】. "下课！生成题库"
/// turns the marked entries into question text and hands it to the paste import; nothing is
/// stored here, and the entries stay until the screen is left.
class ClassNoteScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ClassNoteScreen(QWidget *parent = nullptr);

    int entryCount() const { return int(m_entries.size()); }
    /// The subject the import's picker offers first: the nearest coming exam of the strip.
    std::optional<qint64> shownSubject() const { return m_shownSubject; }

protected:
    /// Asks before typed notes are thrown away.
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        Card *card = nullptr;
        QLabel *number = nullptr;
        GrowingTextEdit *editor = nullptr;
    };

    void addEntry();
    void removeEntry(int index);
    void insertBracket(GrowingTextEdit *entry);
    int countUnmarked() const;
    std::optional<QString> composeImportText() const;
    void generateBlanks();
    void updateExamStrip();
    void renumber();
    void onEntryEdited(GrowingTextEdit *entry);
    int indexOf(const QObject *editorOrCard) const;
    QStringList pageTexts() const;

    QWidget *m_examStrip;
    QVBoxLayout *m_list;
    QList<Entry> m_entries;
    std::optional<qint64> m_shownSubject;
    /// The entries as they were imported, once the paste import stored them.
    std::optional<QStringList> m_importedTexts;
};
