// A file opened with the app: share file or backup, recognised, read and prepared for import.
#include "fuzz_support.h"
#include "models/question.h"
#include "services/duplicate_keys.h"
#include "services/opened_file.h"
#include "services/share_error.h"
#include "services/share_file.h"
#include "services/share_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    try {
        const OpenedFile file = opened_file::readOpenedFile(bytesOf(data, size));
        // Only share files go on; any other kind that reads without error ends the input here.
        if (file.kind != OpenedFile::Kind::Share)
            return 0;
        const QList<SharedQuestion> &questions = file.share.questions;
        // The keys of an empty question list stand in for the store, so the duplicate count and
        // the selection run as if nothing were stored yet.
        const QSet<QString> keys = duplicate_keys::keysOf({});
        duplicate_keys::duplicateCount(questions, keys);
        const ImportSelection selection = duplicate_keys::selectForImport(questions, keys, true);
        QList<Question> stored;
        for (const int i : selection.taken) {
            Question q = questions.at(i).toQuestion(1);
            // What the store writes must read back the same.
            const Question back = Question::fromMap(q.toMap());
            // Only options and content must survive the round trip through toMap() and fromMap().
            if (back.options != q.options || back.content != q.content)
                __builtin_trap();
            stored.append(q);
        }
        // The export steps run on what was taken; their results are unused, and only a crash or a
        // trap counts.
        duplicate_keys::keysOf(stored);
        share_file::shareFileName(file.share.subjectName, int(stored.size()));
        share_import::uniqueSubjectName(file.share.subjectName, { file.share.subjectName });
        share_file::encodeDocument(share_file::shareDocument(file.share.subjectName, stored, {}));
    } catch (const ShareError &) { }
    return 0;
}
