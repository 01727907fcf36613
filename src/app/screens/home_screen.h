#pragma once

#include "models/stats.h"
#include "widgets/keyed_widgets.h"

#include <QWidget>

#include <memory>

class Card;
class EmptyState;
class IconLabel;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class RevisionFollower;
class Spinner;
class TotalsRow;

/// The home screen's copy of one subject overview.
struct SubjectOverviewCardData
{
    Subject subject;
    int questionCount = 0;
    int pendingWrongCount = 0;
    std::optional<QString> lastAnsweredAt;
    /// Whole days until the exam as of the load, so that a new day changes the card too.
    std::optional<int> examDays;
    /// The exam-aware schedule is on and the exam is within the sprint's week.
    bool sprint = false;

    bool operator==(const SubjectOverviewCardData &) const = default;
};

/// The first tab: totals, today's review, quick actions and one card per subject.
/// It follows the app state's revision and updates its widgets in place: one card per subject id,
/// changed only where its data changed, and no work while the tab is hidden.
class HomeScreen : public QWidget
{
    Q_OBJECT
public:
    explicit HomeScreen(QWidget *parent = nullptr);
    ~HomeScreen() override;

private:
    void updateView();
    void showReview(int due);
    QList<SubjectOverviewCardData> loadOverviews();
    void showSubjects();
    /// Adds the next batch of a long first list of cards; the rest follow in later turns of the loop.
    void buildMoreCards();
    /// Until the first refresh lands nothing is known: a quiet note instead of zeros.
    void showLoading(bool loading);
    QWidget *createCard(const SubjectOverviewCardData &data);
    void updateCard(QWidget *card, const SubjectOverviewCardData &data);
    void onSubjectTap(const SubjectOverviewCardData &data);
    /// "考前冲刺": a recitation of the subject's items, weakest first.
    void startSprint(const Subject &subject);
    void startAnswer();
    void createFirstSubject();

    QScrollArea *m_scroll;
    TotalsRow *m_totals;
    Card *m_review;
    QLabel *m_reviewTitle;
    QLabel *m_reviewSubtitle;
    QList<IconLabel *> m_reviewIcons;
    QVBoxLayout *m_subjects;
    EmptyState *m_subjectsEmpty;
    QLabel *m_subjectsError;
    QWidget *m_loading;
    Spinner *m_loadingSpinner;
    QLabel *m_loadingText;
    /// The cards still to build after the first batch, newest data.
    QList<SubjectOverviewCardData> m_pendingCards;
    bool m_buildScheduled = false;
    std::unique_ptr<KeyedWidgets<qint64, SubjectOverviewCardData>> m_cards;
    RevisionFollower *m_follower;
};
