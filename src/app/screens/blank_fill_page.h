#pragma once

#include "quiz_page.h"
#include "quiz_run.h"
#include "widgets/flow_text_view.h"

#include <functional>
#include <optional>

class ExplanationView;
class IconLabel;
class QFrame;
class QPushButton;

/// A blank-mode page: the answer with blanks to fill from memory at the chosen hint level, then
/// "记住了" or "没记住", which a banner with "重评" replaces once given; with the rating the question's
/// explanation shows, when it has one.
class BlankFillPage : public QuizPage
{
    Q_OBJECT
public:
    BlankFillPage(const Question &question, int position, bool reviewed, int hintLevel, bool hasBlanks,
                  QWidget *pager);

    /// The runs of one paragraph of blank tokens; `stateOf` gives what became of the blank at a token.
    static FlowBlock paragraphRuns(const BlankParagraph &tokens, int paragraph,
                                   const std::function<std::optional<BlankState>(int token)> &stateOf);
    /// A blank's slot number within the page's one text view.
    static int slotOf(int paragraph, int token) { return (paragraph << 16) | token; }

    FlowTextView *blanks() const { return m_blanks; }
    void setParagraphs(const QList<FlowBlock> &paragraphs);
    void setParagraph(int paragraph, const FlowBlock &runs);
    /// The rating buttons (no rating) or the banner of a rating.
    void showRating(std::optional<bool> passed);
    /// Moves the focus to the first untouched slot after (paragraph, token), else to the rating.
    void focusAfter(int paragraph, int token);
    void focusRating();
    void focusReRate();
    void focusLevelChip(int level);
    void focusStart() override;

Q_SIGNALS:
    void levelChosen(int level);
    void shuffleRequested();
    void slotActivated(int paragraph, int token);
    void rated(bool passed);
    void reRateRequested();

private:
    FlowTextView *m_blanks = nullptr;
    QWidget *m_rateButtons = nullptr;
    QPushButton *m_remembered = nullptr;
    QFrame *m_banner = nullptr;
    IconLabel *m_bannerIcon = nullptr;
    QLabel *m_bannerText = nullptr;
    QPushButton *m_reRate = nullptr;
    ExplanationView *m_explanation = nullptr;
};
