// A full backup: read, restored into a store in memory, then every reader of the store runs over
// whatever the restore let in, and a review is recorded.
#include "fuzz_support.h"
#include "services/backup_file.h"
#include "services/share_error.h"
#include "store/database_service.h"
#include "store/store_error.h"

#include <QDateTime>

namespace {
DatabaseService &store()
{
    static bool opened = false;
    DatabaseService &db = DatabaseService::instance();
    if (!opened) {
        db.open(QStringLiteral(":memory:"));
        opened = true;
    }
    return db;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ensureApplication();
    BackupFile backup;
    try {
        backup = backup_file::readBackup(bytesOf(data, size));
    } catch (const ShareError &) {
        return 0;
    }
    DatabaseService &db = store();
    try {
        db.restoreFromJson(backup.document);
    } catch (const StoreError &) {
        return 0;
    }
    // A restored store must never crash a reader; refusing a row with an error is fine.
    const auto attempt = [](auto &&f) {
        try {
            f();
        } catch (const StoreError &) { }
    };
    attempt([&] { db.getSubjectOverviews(); });
    attempt([&] { db.getGlobalStats(); });
    attempt([&] { db.getWrongQuestions(); });
    attempt([&] { db.getDueQuestions(); });
    attempt([&] { db.countDueQuestions(QDateTime(QDate(2100, 1, 1), QTime(0, 0))); });
    attempt([&] {
        for (const Subject &s : db.getSubjects()) {
            for (const Question &q : db.getQuestionsBySubject(*s.id)) {
                ReviewOutcome passed;
                passed.passed = true;
                db.recordReview(*q.id, passed);
                ReviewOutcome matched;
                matched.matchRate = 65;
                matched.pointHits = 1;
                matched.pointTotal = 2;
                db.recordReview(*q.id, matched);
                db.setMastery(*q.id, 0);
            }
            db.insertSubject(s.name);
        }
    });
    attempt([&] { db.exportAllToJson(); });
    return 0;
}
