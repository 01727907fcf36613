// A file opened with the app: share file or backup, recognised, read and prepared for import.
#include "fuzz_support.h"
#include "models/question.h"
#include "services/share_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    try {
        const OpenedFile file = ShareService::readOpenedFile(bytesOf(data, size));
        if (file.kind != OpenedFile::Kind::Share)
            return 0;
        const QList<SharedQuestion> &questions = file.share.questions;
        const QSet<QString> keys = ShareService::keysOf({});
        ShareService::duplicateCount(questions, keys);
        const ImportSelection selection = ShareService::selectForImport(questions, keys, true);
        QList<Question> stored;
        for (const int i : selection.taken) {
            Question q = questions.at(i).toQuestion(1);
            // What the store writes must read back the same.
            const Question back = Question::fromMap(q.toMap());
            if (back.options != q.options || back.content != q.content)
                __builtin_trap();
            stored.append(q);
        }
        ShareService::keysOf(stored);
        ShareService::shareFileName(file.share.subjectName, int(stored.size()));
        ShareService::uniqueSubjectName(file.share.subjectName, { file.share.subjectName });
        ShareService::encodeDocument(ShareService::shareDocument(file.share.subjectName, stored, {}));
    } catch (const ShareError &) { }
    return 0;
}
