/*
 * Hands out the registered implementations of four native features from one static registry of raw
 * pointers, falling back to a shared do-nothing implementation when a pointer is null. Setters
 * only store the pointer and accessors dereference it on every call, so a registered object must
 * stay alive until nullptr replaces it. hasDocuments and hasReminders tell a real implementation
 * from the fallback, which can otherwise be called like any other.
 */
#include "native_features.h"

#include "document_text_reader.h"
#include "opened_files.h"
#include "reminder_notifications.h"
#include "tray_status.h"

namespace {
class NoDocuments final : public DocumentTextReader
{
public:
    QFuture<DocumentText> read(const QString &) override
    {
        // Fails at once with reason Unavailable, so callers meet the missing feature on their
        // usual failure path.
        return QtFuture::makeExceptionalFuture<DocumentText>(std::make_exception_ptr(DocumentTextError(
            DocumentTextError::Reason::Unavailable, QStringLiteral("本机没有 PDF 文字识别功能"))));
    }
};

class NoReminders final : public ReminderNotifications
{
public:
    void schedule(const QList<ReminderItem> &) override { }
    QFuture<bool> requestPermission() override { return QtFuture::makeReadyFuture(false); }
    QFuture<bool> sendTest() override { return QtFuture::makeReadyFuture(false); }
};

class NoTrayStatus final : public TrayStatus
{
public:
    void show(const StatusSummary &) override { }
};

class NoOpenedFiles final : public OpenedFiles
{
public:
    std::optional<QString> takePendingFile() override { return std::nullopt; }
};

struct Registry
{
    DocumentTextReader *documents = nullptr;
    ReminderNotifications *reminders = nullptr;
    TrayStatus *trayStatus = nullptr;
    OpenedFiles *openedFiles = nullptr;
};

Registry &registry()
{
    static Registry r;
    return r;
}

// There is one Null instance per Feature/Null pair, made on first use and shared by every later
// call; the null classes here hold no state, so sharing it is harmless.
template<class Feature, class Null> Feature &orNull(Feature *registered)
{
    static Null none;
    return registered ? *registered : none;
}
} // namespace

DocumentTextReader &NativeFeatures::documents()
{
    return orNull<DocumentTextReader, NoDocuments>(registry().documents);
}

ReminderNotifications &NativeFeatures::reminders()
{
    return orNull<ReminderNotifications, NoReminders>(registry().reminders);
}

TrayStatus &NativeFeatures::trayStatus()
{
    return orNull<TrayStatus, NoTrayStatus>(registry().trayStatus);
}

OpenedFiles &NativeFeatures::openedFiles()
{
    return orNull<OpenedFiles, NoOpenedFiles>(registry().openedFiles);
}

bool NativeFeatures::hasDocuments()
{
    return registry().documents != nullptr;
}

bool NativeFeatures::hasReminders()
{
    return registry().reminders != nullptr;
}

void NativeFeatures::setDocuments(DocumentTextReader *reader)
{
    registry().documents = reader;
}

void NativeFeatures::setReminders(ReminderNotifications *reminders)
{
    registry().reminders = reminders;
}

void NativeFeatures::setTrayStatus(TrayStatus *status)
{
    registry().trayStatus = status;
}

void NativeFeatures::setOpenedFiles(OpenedFiles *files)
{
    registry().openedFiles = files;
}

void NativeFeatures::reset()
{
    // Value-initialising resets all four pointers to nullptr; the registered objects are not
    // deleted.
    registry() = {};
}
