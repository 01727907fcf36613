#pragma once

#include "text/paste_import.h"
#include "widgets/card.h"

class GrowingTextEdit;
class QLabel;

/// One question under review in the paste import: its number, the editable stem and answer, a choice
/// question's options, the bank's explanation (editable, when there is one) and a line on what the
/// draft lacks or contradicts. The card owns its editors;
/// the screen asks it for the draft as the student left it.
class DraftCard : public Card
{
    Q_OBJECT
public:
    explicit DraftCard(const ImportDraft &parsed, QWidget *parent = nullptr);

    /// The number shown before the stem ("3.").
    void setNumber(qsizetype number);
    /// The draft as the student left it.
    ImportDraft draft() const;
    /// Whether the student typed in the stem, the answer or the explanation.
    bool isEdited() const;

Q_SIGNALS:
    /// The student does not want this question ("不要这道题").
    void removeRequested();

private:
    /// Shows what the draft lacks or contradicts, or hides the line.
    void updateCheck();

    ImportDraft m_parsed;
    QLabel *m_number;
    GrowingTextEdit *m_stem;
    GrowingTextEdit *m_answer;
    GrowingTextEdit *m_explanation = nullptr;
    QLabel *m_check;
};
