/*
 * Navigation entry points: most build their screen, and open() names it and pushes it with a route
 * name and arguments onto the navigator found from `context`. When no navigator is found, open()
 * deletes the screen and nothing happens. The result screen replaces the current screen instead of
 * being pushed. startExam() first counts the exam questions in the store and asks for a size, then
 * opens only if `context` still exists. The two tab factories build their screens without routing
 * them.
 */
#include "app.h"

#include "screens/answer_screen.h"
#include "screens/class_note_screen.h"
#include "screens/contact_screen.h"
#include "screens/import_screen.h"
#include "screens/profile_screen.h"
#include "screens/question_list_screen.h"
#include "screens/result_screen.h"
#include "screens/review_list_screen.h"
#include "screens/statistics_screen.h"
#include "screens/subject_manage_screen.h"
#include "screens/text_paste_import_screen.h"
#include "screens/voice_quiz_screen.h"
#include "screens/wrong_detail_screen.h"
#include "screens/wrong_list_screen.h"
#include "share_flow.h"
#include "store/database_service.h"
#include "store/store_error.h"
#include "widgets/exam_size_sheet.h"
#include "widgets/navigator.h"

#include <QPointer>

namespace {
// A subject that has no id gives a null QVariant, so the route argument is present but empty.
QVariant idOf(const Subject &s)
{
    return s.id ? QVariant(*s.id) : QVariant();
}

// Takes ownership of `screen`: it is either handed to the navigator or deleted, so callers may
// always pass a freshly built screen.
void open(QWidget *context, QWidget *screen, const QString &objectName, const QString &route,
          const QVariantMap &arguments = {})
{
    Navigator *nav = Navigator::of(context);
    if (!nav) {
        delete screen;
        return;
    }
    screen->setObjectName(objectName);
    nav->push(screen, route, arguments);
}
} // namespace

Navigator *navigatorKey()
{
    // May be nullptr, because it only forwards Navigator::root().
    return Navigator::root();
}

void openImportScreen(QWidget *context)
{
    open(context, new ImportScreen, QStringLiteral("importScreen"), QStringLiteral("ImportScreen"));
}

void openTextPasteImportScreen(QWidget *context, const QString &initialText, bool fromOcr,
                               DocumentFiles::Kind ocrSource)
{
    // The route arguments carry the text and the scan flag but not `ocrSource`.
    open(context, new TextPasteImportScreen(initialText, fromOcr, ocrSource),
         QStringLiteral("textPasteImportScreen"), QStringLiteral("TextPasteImportScreen"),
         { { QStringLiteral("initialText"), initialText }, { QStringLiteral("fromOcr"), fromOcr } });
}

void openSubjectManageScreen(QWidget *context)
{
    open(context, new SubjectManageScreen, QStringLiteral("subjectManageScreen"),
         QStringLiteral("SubjectManageScreen"));
}

void openReviewListScreen(QWidget *context)
{
    open(context, new ReviewListScreen, QStringLiteral("reviewListScreen"),
         QStringLiteral("ReviewListScreen"));
}

void openAnswerScreen(QWidget *context, const Subject &subject, int questionCount)
{
    // The count is set on the screen before it is pushed.
    auto *screen = new AnswerScreen(subject);
    screen->setQuestionCount(questionCount);
    open(context, screen, QStringLiteral("answerScreen"), QStringLiteral("AnswerScreen"),
         { { QStringLiteral("subjectId"), idOf(subject) } });
}

void startExam(QWidget *context, const Subject &subject)
{
    // How many to draw, asked only of a subject with more than one short exam's worth.
    int available = 0;
    try {
        // A subject without an id is not counted, so `available` stays 0 and the size is still
        // asked with 0.
        if (subject.id)
            available = DatabaseService::instance().countExamQuestions(*subject.id);
    } catch (const StoreError &) {
        // The screen reads the questions itself and says what failed.
    }
    // askExamSize() gets control while `context` may be destroyed; the guard turns null when that
    // happens, and the exam is then not opened on a dead widget.
    QPointer<QWidget> guard(context);
    const std::optional<int> count = askExamSize(context, available);
    // Without a count from the sheet, nothing opens.
    if (count && guard)
        openAnswerScreen(context, subject, *count);
}

void openResultScreen(QWidget *context, const Subject &subject, const GradeResult &result,
                      const QHash<qint64, QString> &rightAnswers)
{
    // Unlike open(), no screen is built when the navigator is missing, so nothing needs deleting.
    Navigator *nav = Navigator::of(context);
    if (!nav)
        return;
    auto *screen = new ResultScreen(subject, result, rightAnswers);
    // The result screen is not given an object name, unlike the screens that go through open().
    nav->replace(screen, QStringLiteral("ResultScreen"), { { QStringLiteral("subjectId"), idOf(subject) } });
}

void openVoiceQuizScreen(QWidget *context, const Subject &subject, QuizMode initialMode,
                         const std::optional<QList<qint64>> &questionIds)
{
    // The route arguments come from the screen's own routeArguments(), so they follow its encoding
    // of mode and ids.
    open(context, new VoiceQuizScreen(subject, initialMode, questionIds), QStringLiteral("voiceQuizScreen"),
         QStringLiteral("VoiceQuizScreen"),
         VoiceQuizScreen::routeArguments(subject, initialMode, questionIds));
}

void openWrongListScreen(QWidget *context, std::optional<qint64> subjectId)
{
    // A missing subject id becomes a null QVariant, as idOf() does for a subject without an id.
    open(context, new WrongListScreen(subjectId), QStringLiteral("wrongListScreen"),
         QStringLiteral("WrongListScreen"),
         { { QStringLiteral("subjectId"), subjectId ? QVariant(*subjectId) : QVariant() } });
}

void openWrongDetailScreen(QWidget *context, const WrongQuestionItem &item)
{
    open(context, new WrongDetailScreen(item), QStringLiteral("wrongDetailScreen"),
         QStringLiteral("WrongDetailScreen"), { { QStringLiteral("entryId"), item.id } });
}

void openQuestionListScreen(QWidget *context, const Subject &subject)
{
    open(context, new QuestionListScreen(subject), QStringLiteral("questionListScreen"),
         QStringLiteral("QuestionListScreen"), { { QStringLiteral("subjectId"), idOf(subject) } });
}

void openClassNoteScreen(QWidget *context)
{
    open(context, new ClassNoteScreen, QStringLiteral("classNoteScreen"), QStringLiteral("ClassNoteScreen"));
}

void shareSubject(QWidget *context, const QString &subjectName, qint64 subjectId)
{
    // Delegates to ShareFlow without checking the navigator.
    ShareFlow::shareSubject(context, subjectName, subjectId);
}

void openContactScreen(QWidget *context)
{
    open(context, new ContactScreen, QStringLiteral("contactScreen"), QStringLiteral("ContactScreen"));
}

void openStatisticsScreen(QWidget *context)
{
    open(context, new StatisticsScreen, QStringLiteral("statisticsScreen"),
         QStringLiteral("StatisticsScreen"));
}

// The tab pages are built but not pushed or named: the caller places the returned widget.
QWidget *createWrongListTab()
{
    return new WrongListScreen(std::nullopt, true);
}

QWidget *createProfileTab()
{
    return new ProfileScreen;
}
