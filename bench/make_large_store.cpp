// Writes a large store for trying the app by hand and timing it:
//   tarnvik_make_store DATA_DIR [QUESTIONS [SUBJECTS]]
// then `TARNVIK_DATA_DIR=DATA_DIR tarnvik`. 100,000 questions in 200 subjects unless told.
#include "large_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fputs("用法: tarnvik_make_store 数据文件夹 [题目数 [科目数]]\n", stderr);
        return 2;
    }
    bool ok = true;
    bool subjectsOk = true;
    const int questions = args.size() > 2 ? args.at(2).toInt(&ok) : 100000;
    const int subjects = args.size() > 3 ? args.at(3).toInt(&subjectsOk) : 200;
    if (!ok || !subjectsOk || subjects < 1 || questions < subjects) {
        std::fputs("科目数至少 1，题目数不少于科目数\n", stderr);
        return 2;
    }
    const QString folder = args.at(1) + QStringLiteral("/databases");
    const QString file = folder + QStringLiteral("/tarn_vik.db");
    if (QFile::exists(file)) {
        std::fprintf(stderr, "%s 已存在\n", qPrintable(QDir::toNativeSeparators(file)));
        return 1;
    }
    QDir().mkpath(folder);
    LargeStore::write(file, questions, subjects);
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(file)));
    return 0;
}
