/*
 * Sends the pdfToText call over its channel and turns the finished reply into a map holding
 * exactly text, pages and ocr. result() waits for the call, then hands the value to readReply().
 * readReply() checks each entry's type, fills missing or null entries with defaults, and throws
 * ChannelError "malformed_reply" naming any key of the wrong type.
 */
#include "apple_vision_engine.h"

#include "platform/method_channel.h"

namespace {
[[noreturn]] void malformed(const QString &key, const QString &expected)
{
    throw ChannelError(QStringLiteral("malformed_reply"),
                       QStringLiteral("识别结果格式不对（%1 应为%2）").arg(key, expected));
}

bool isAbsent(const QVariant &v)
{
    // A missing map entry and an explicit null in the reply both count as absent.
    return !v.isValid() || v.isNull();
}

bool isWholeNumber(const QVariant &v)
{
    // Only integer types pass, so a double such as 3.0 fails even though it is a whole number.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}
} // namespace

QFuture<QVariant> AppleVisionEngine::pdfToText(const QString &path)
{
    return MethodChannel(Channel).invoke(QStringLiteral("pdfToText"),
                                         QVariantMap { { QStringLiteral("path"), path } });
}

QVariantMap AppleVisionEngine::readReply(const QVariant &reply)
{
    QVariantMap map;
    if (!isAbsent(reply)) {
        if (reply.typeId() != QMetaType::QVariantMap)
            malformed(QStringLiteral("reply"), QStringLiteral("键值表"));
        map = reply.toMap();
    }
    const QVariant text = map.value(QStringLiteral("text"));
    const QVariant pages = map.value(QStringLiteral("pages"));
    const QVariant ocr = map.value(QStringLiteral("ocr"));
    if (!isAbsent(text) && text.typeId() != QMetaType::QString)
        malformed(QStringLiteral("text"), QStringLiteral("文本"));
    if (!isAbsent(pages) && !isWholeNumber(pages))
        malformed(QStringLiteral("pages"), QStringLiteral("整数"));
    if (!isAbsent(ocr) && ocr.typeId() != QMetaType::Bool)
        malformed(QStringLiteral("ocr"), QStringLiteral("是/否"));
    return { { QStringLiteral("text"), isAbsent(text) ? QString() : text.toString() },
             { QStringLiteral("pages"), isAbsent(pages) ? 0 : pages.toInt() },
             { QStringLiteral("ocr"), isAbsent(ocr) ? false : ocr.toBool() } };
}

QVariantMap AppleVisionEngine::result(const QFuture<QVariant> &call)
{
    QFuture<QVariant> f = call;
    f.waitForFinished(); // rethrows the call's failure
    // When there is no value, a cancelled call fails with "cancelled"; otherwise the call finished
    // without a reply, which is read like an empty one.
    if (f.resultCount() == 0) {
        if (f.isCanceled())
            throw ChannelError(QStringLiteral("cancelled"), QStringLiteral("已取消"));
        return readReply({});
    }
    return readReply(f.result());
}
