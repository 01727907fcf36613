#pragma once

#include "models/stats.h"

#include <QWidget>

class Card;
class IconLabel;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class StatCard;

/// The home screen's copy of one subject overview.
struct SubjectOverviewCardData
{
    Subject subject;
    int questionCount = 0;
    int pendingWrongCount = 0;
    std::optional<QString> lastAnsweredAt;
};

/// The first tab: totals, today's review, quick actions and one card per subject.
/// It keeps no data of its own and rebuilds whenever the app state announces a change.
class HomeScreen : public QWidget
{
    Q_OBJECT
public:
    explicit HomeScreen(QWidget *parent = nullptr);

private:
    void _rebuild();
    QList<SubjectOverviewCardData> _loadOverviews();
    void _showSubjects();
    QWidget *_subjectCard(const SubjectOverviewCardData &data);
    void _onSubjectTap(const SubjectOverviewCardData &data);
    void _startAnswer();
    void _createFirstSubject();

    QScrollArea *m_scroll;
    StatCard *m_answered;
    StatCard *m_wrong;
    StatCard *m_accuracy;
    Card *m_review;
    QLabel *m_reviewTitle;
    QLabel *m_reviewSubtitle;
    QList<IconLabel *> m_reviewIcons;
    QVBoxLayout *m_subjects;
};
