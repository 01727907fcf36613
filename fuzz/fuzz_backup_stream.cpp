// A full backup as the app and the command line restore it: checked, then restored, reading the
// file as a stream (one row in memory at a time), into a store in memory; then every reader of the
// store runs over whatever the restore let in.
#include "fuzz_support.h"
#include "store/database_service.h"
#include "store/store_error.h"

#include <QBuffer>
#include <QDateTime>

#include <nlohmann/json.hpp>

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
    QByteArray bytes = bytesOf(data, size);
    DatabaseService &db = store();
    try {
        QBuffer check(&bytes);
        check.open(QIODevice::ReadOnly);
        db.checkBackup(check);
    } catch (const StoreError &) {
        return 0;
    }
    try {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        db.restoreFrom(in);
    } catch (const StoreError &) {
        // What the check let through must restore.
        __builtin_trap();
    }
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
    attempt([&] { db.exportAllToJson(); });
    return 0;
}
