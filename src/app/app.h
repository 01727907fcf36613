#pragma once

#include "models/question.h"
#include "models/subject.h"
#include "platform/document_files.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

struct WrongQuestionItem;
class Navigator;
enum class QuizMode;

/// The root navigator, for code that runs outside any screen; nullptr while no root window exists.
Navigator *navigatorKey();

// Navigation helpers: each opens one screen on top of the navigator that holds `context`.
// Route names and arguments let callers and tests see what was opened.
void openImportScreen(QWidget *context);
void openSubjectManageScreen(QWidget *context);
void openReviewListScreen(QWidget *context);
/// The exam over the subject's choice questions: `questionCount` of them drawn, or all for 0.
void openAnswerScreen(QWidget *context, const Subject &subject, int questionCount = 0);
/// Asks how many questions the exam should have (when there are more than 20), then opens it.
void startExam(QWidget *context, const Subject &subject);
/// Puts the result of a stored exam in place of the screen that holds `context`; `rightAnswers`
/// maps question ids to their right answer as that exam showed it ("D. 北京").
void openResultScreen(QWidget *context, const Subject &subject, const GradeResult &result,
                      const QHash<qint64, QString> &rightAnswers);
/// With `questionIds` the run is exactly those questions in that order.
void openVoiceQuizScreen(QWidget *context, const Subject &subject, QuizMode initialMode,
                         const std::optional<QList<qint64>> &questionIds = std::nullopt);
void openWrongListScreen(QWidget *context, std::optional<qint64> subjectId);
void openWrongDetailScreen(QWidget *context, const WrongQuestionItem &item);
void openQuestionListScreen(QWidget *context, const Subject &subject);
void openClassNoteScreen(QWidget *context);
/// The paste import with `initialText` in its box (previewed at once) and the accuracy warning
/// when the text was recognised from a scan.
void openTextPasteImportScreen(QWidget *context, const QString &initialText, bool fromOcr,
                               DocumentFiles::Kind ocrSource = DocumentFiles::Kind::Pdf);
/// Writes the subject's share file and hands it to the share sheet.
void shareSubject(QWidget *context, const QString &subjectName, qint64 subjectId);
void openContactScreen(QWidget *context);
void openStatisticsScreen(QWidget *context);

// The second and third tab pages of the shell.
QWidget *createWrongListTab();
QWidget *createProfileTab();
