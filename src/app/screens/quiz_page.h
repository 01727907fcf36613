#pragma once

#include "quiz_mode.h"
#include "widgets/scroll_page.h"

#include <QFont>

class MasteryTag;
class QLabel;
class QVBoxLayout;
struct Question;

/// One page of the recitation pager: a scrolling column. Whatever a page must remember lives in the
/// screen's run; a page only shows it and reports what the student did.
class QuizPage : public ScrollPage
{
    Q_OBJECT
public:
    enum Kind
    {
        Blank,
        Keyboard,
        Result,
        Voice,
    };

    // Built inside the pager: a finished page moved into a styled window would be styled twice over.
    QuizPage(Kind kind, QWidget *pager);

    Kind kind() const { return m_kind; }
    QWidget *content() const { return m_content; }
    QVBoxLayout *column() const { return m_column; }

    /// The question's number, mastery, "已排入复习" mark and stem.
    void addQuestionHeader(const Question &question, int position, bool reviewed);
    /// A row of buttons to the other typed modes; the current one is disabled.
    QWidget *modeSwitchRow(QuizMode current, const QList<QuizMode> &modes);
    void showReviewed();
    void setMastery(int level);
    /// Puts the keyboard focus where the student goes on with this page.
    virtual void focusStart();

Q_SIGNALS:
    void switchRequested(QuizMode mode);

private:
    const Kind m_kind;
    QWidget *m_content;
    QVBoxLayout *m_column;
    QWidget *m_reviewedMark = nullptr;
};

namespace QuizParts {
/// "text (key)", the tooltip of a button with a key.
QString withKey(const QString &text, const QString &key);
/// A question's stem, each empty pair of full-width brackets drawn as a blank.
QWidget *stemView(const QString &text, int fontSize = 18);
} // namespace QuizParts
