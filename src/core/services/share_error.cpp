/*
 * Turns any caught exception into the text to show. A ShareError gives its detail, or its message
 * when the detail is empty. Memory, store and file-write failures each get their own text, and
 * anything else gives what().
 */
#include "share_error.h"

#include "platform/file_write.h"
#include "store/store_error.h"

#include <new>

QString ShareError::textOf(const std::exception &e)
{
    if (const auto *share = dynamic_cast<const ShareError *>(&e))
        return share->detail().isEmpty() ? share->message() : share->detail();
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return OutOfMemoryText;
    if (const auto *store = dynamic_cast<const StoreError *>(&e))
        return store->message();
    if (const auto *write = dynamic_cast<const FileWriteError *>(&e))
        return QStringLiteral("无法写入文件，请检查磁盘空间和文件夹权限（%1）").arg(write->message());
    return QString::fromUtf8(e.what());
}
