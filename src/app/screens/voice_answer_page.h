#pragma once

#include "quiz_page.h"

class QPushButton;

/// A voice-mode page: the question being read aloud, a replay button and, while the talk bar is
/// held, the words heard so far.
class VoiceAnswerPage : public QuizPage
{
    Q_OBJECT
public:
    VoiceAnswerPage(const Question &question, int position, bool reviewed, bool canReadAloud, bool canListen,
                    QWidget *pager);

    /// What the page shows of the reading and the listening; `heard` empty: still waiting.
    void showVoiceState(bool speaking, bool listening, bool continuous, const QString &heard);

Q_SIGNALS:
    void replayRequested();

private:
    QWidget *m_speakingRow;
    QPushButton *m_replay;
    QWidget *m_heardBox;
    QLabel *m_heard;
    QWidget *m_continuousNote;
};
