#include "apple_widget_service.h"

#include "platform/method_channel.h"

QVariantMap AppleWidgetService::buildMessage(int dueCount, const QList<Subject> &subjects)
{
    QVariantList exams;
    for (const Subject &s : subjects) {
        if (!s.examDate)
            continue;
        // The stored text as it is: the widget formats it itself.
        exams.append(
            QVariantMap { { QStringLiteral("name"), s.name }, { QStringLiteral("date"), *s.examDate } });
    }
    return { { QStringLiteral("dueCount"), dueCount }, { QStringLiteral("exams"), exams } };
}

void AppleWidgetService::update(int dueCount, const QList<Subject> &subjects)
{
    try {
        // The future is dropped on purpose: a missing or failing native side only loses a widget update.
        MethodChannel(Channel).invoke(QStringLiteral("update"), buildMessage(dueCount, subjects));
    } catch (...) { }
}

void AppleWidgetService::onOpenReview(std::function<void()> callback)
{
    MethodChannel(Channel).setMethodCallHandler(
        [callback = std::move(callback)](const QString &method, const QVariant &) -> QVariant {
            if (method == QLatin1String("openReview") && callback)
                callback();
            return {};
        });
}
