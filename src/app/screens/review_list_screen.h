#pragma once

#include "models/question.h"
#include "widgets/keyed_widgets.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class RevisionFollower;

/// "今日背诵": every question due for review now, across all subjects, longest overdue first.
/// "开始连背" (Ctrl+Enter) recites them all in one run, a card (Enter) just its own question.
/// The list follows the app state's revision, so whatever a run recorded has left it on return.
class ReviewListScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ReviewListScreen(QWidget *parent = nullptr);
    ~ReviewListScreen() override;

    /// The questions listed now, in order.
    QList<qint64> listedIds() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _load();
    void _openReview(const QList<qint64> &ids);
    QWidget *_createCard(const Question &question);
    void _updateCard(QWidget *card, const Question &question);

    bool m_loaded = false;
    QList<Question> m_due;
    QLabel *m_error;
    QWidget *m_empty;
    QWidget *m_banner;
    QLabel *m_bannerTitle;
    QPushButton *m_startAll;
    QScrollArea *m_scroll;
    QVBoxLayout *m_list;
    std::unique_ptr<KeyedWidgets<qint64, Question>> m_cards;
    RevisionFollower *m_follower;
};
