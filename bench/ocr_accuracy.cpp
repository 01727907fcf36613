// Character accuracy of reading photos and screenshots, with and without preparing them first.
// Not timed: it prints one line per sample and the mean of each way. The samples are drawn here
// (question text in several fonts and sizes, then turned, blurred, unevenly lit, noisy, shrunk and
// JPEG-compressed as a phone camera leaves them), so the figures can be made again anywhere:
//   QT_QPA_PLATFORM=offscreen build/bench/tarnvik_ocr_accuracy
#include "document_fixtures.h"
#include "documents/picture_text.h"

#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <vector>

using DocumentFixtures::PhotoDefects;

namespace {
// A text to draw and read back, with the label used in its result row.
struct Sample
{
    const char *name;
    QString text;
};

// Four texts: two choice questions, an essay with its answer, and an answer key mixing ranges,
// numbers and check marks. Each one is drawn under every case.
const QList<Sample> &samples()
{
    static const QList<Sample> list {
        { "politics choice",
          QStringLiteral("1、社会主义核心价值观中，属于国家层面的价值目标是（  ）\n"
                         "A. 富强、民主、文明、和谐\nB. 自由、平等、公正、法治\n"
                         "C. 爱国、敬业、诚信、友善\nD. 以上都不是") },
        { "biology choice",
          QStringLiteral(
              "12．下列关于细胞膜结构和功能的叙述，错误的是\n"
              "A．细胞膜主要由脂质和蛋白质组成\nB．细胞膜上的糖蛋白与细胞识别有关\n"
              "C．功能越复杂的细胞膜，蛋白质的种类和数量越多\nD．细胞膜能完全阻止有害物质进入细胞") },
        { "history essay",
          QStringLiteral("三、简答题\n25．简述洋务运动的主要内容及其历史作用。\n"
                         "答：创办近代军事工业和民用企业，筹划海防，建立新式海军，创办新式学堂，"
                         "派遣留学生。它引进了西方先进的生产技术，客观上刺激了中国资本主义的产生和发展。") },
        { "answer page",
          QStringLiteral("参考答案\n一、选择题\n1-5 BCADB  6-10 CCABD\n11．A  12．D  13．B  14．C  15．A\n"
                         "二、判断题\n16．√  17．×  18．√") },
    };
    return list;
}

// How a text becomes a picture: the font family and pixel size and page width for textPicture,
// whether to invert to light on dark, and the defects handed to photographed().
struct Case
{
    const char *name;
    const char *family;
    int pixelSize;
    int width;
    bool darkMode;
    PhotoDefects defects;
};

// Seven cases ranging from clean screenshots to tilted, blurred, unevenly lit, downscaled phone
// photos.
const QList<Case> &cases()
{
    static const QList<Case> list {
        { "screenshot 16px", "Noto Sans CJK SC", 16, 640, false, { 0, 0, 0, 1, -1, 0 } },
        { "dark-mode screenshot 15px", "Noto Sans CJK SC", 15, 600, true, { 0, 0, 0, 1, -1, 0 } },
        { "page scan 32px serif", "Noto Serif CJK SC", 32, 1240, false, { 0.3, 0, 0, 1, 90, 0 } },
        { "photo 2 deg, soft, lit from one side",
          "Noto Serif CJK SC",
          44,
          1600,
          false,
          { 2, 1, 0.35, 1, 85, 3 } },
        { "photo 3.5 deg, blurred, dim corner",
          "Noto Sans CJK SC",
          48,
          1800,
          false,
          { -3.5, 2, 0.55, 0.8, 70, 6 } },
        { "photo 5 deg, low resolution", "Noto Serif CJK SC", 40, 1600, false, { 5, 1, 0.45, 0.45, 60, 5 } },
        { "phone photo of a small print", "Noto Sans CJK SC", 22, 900, false, { -2.5, 1, 0.4, 0.7, 75, 4 } },
    };
    return list;
}

/// 1 - (edits to turn `actual` into `expected`) / length of `expected`, white space and the
/// width of punctuation ignored; characters the engine invents count against it.
double accuracy(const QString &expected, const QString &actual)
{
    // Both strings go through the same normalising, so spacing and punctuation width never count
    // as errors.
    const QString a = DocumentFixtures::comparable(expected);
    const QString b = DocumentFixtures::comparable(actual);
    // The edit distance is kept in two rows of length b.size() + 1 instead of a full table, and
    // prev[j] is the distance from a's first i - 1 characters to b's first j.
    std::vector<qsizetype> prev(size_t(b.size()) + 1);
    std::vector<qsizetype> cur(prev.size());
    for (qsizetype j = 0; j <= b.size(); ++j)
        prev[size_t(j)] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        // Each cell takes the cheapest of a deletion, an insertion, or a substitution that costs
        // nothing when the characters match.
        for (qsizetype j = 1; j <= b.size(); ++j)
            cur[size_t(j)] = std::min({ prev[size_t(j)] + 1, cur[size_t(j - 1)] + 1,
                                        prev[size_t(j - 1)] + (a[i - 1] == b[j - 1] ? 0 : 1) });
        // After the swap prev holds row i, so the final distance is read from prev.
        std::swap(prev, cur);
    }
    // For example, 50 expected characters read with 5 edits scores 0.9. A read full of invented
    // text can need more than 50 edits and is clamped at 0, and an empty expected text scores 1
    // whatever came back.
    return a.isEmpty() ? 1.0 : std::max(0.0, 1.0 - double(prev[size_t(b.size())]) / double(a.size()));
}

/// The share of the sample's characters read from `picture`.
double readBack(const QString &expected, const QByteArray &picture, PictureText::Preparation preparation)
{
    // A DocumentTextError is printed and scored 0, so a failed read lowers the mean instead of
    // ending the run.
    try {
        return accuracy(expected, PictureText::extract(QList<QByteArray> { picture }, {}, preparation).text);
    } catch (const DocumentTextError &e) {
        QTextStream(stderr) << e.message() << Qt::endl;
        return 0;
    }
}

QString row(const QString &name, double asIs, double prepared)
{
    // Widths of 58, 7 and 10 match the header printed in main, with scores to three decimals.
    return name.leftJustified(58) + QString::number(asIs, 'f', 3).rightJustified(7)
        + QString::number(prepared, 'f', 3).rightJustified(10) + u'\n';
}
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    // The optional first argument keeps only cases whose name contains it; "photo", for instance,
    // keeps the four photo cases.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    double sumRaw = 0;
    double sumPrepared = 0;
    int count = 0;
    out << QStringLiteral("sample").leftJustified(58) << QStringLiteral("as is").rightJustified(7)
        << QStringLiteral("prepared").rightJustified(10) << '\n';
    for (const Case &c : cases()) {
        if (!only.isEmpty() && !QString::fromLatin1(c.name).contains(only))
            continue;
        for (const Sample &s : samples()) {
            QImage page
                = DocumentFixtures::textPicture(s.text, QString::fromLatin1(c.family), c.pixelSize, c.width);
            // Inverted after drawing and before the defects, so dark mode goes through the same
            // camera effects.
            if (c.darkMode)
                page.invertPixels();
            // The same bytes are read both ways, so the two columns differ only in preparation.
            const QByteArray bytes = DocumentFixtures::photographed(page, c.defects);
            const double asIs = readBack(s.text, bytes, PictureText::Preparation::None);
            const double prepared = readBack(s.text, bytes, PictureText::Preparation::Photo);
            out << row(QStringLiteral("%1 / %2").arg(QLatin1String(c.name), QLatin1String(s.name)), asIs,
                       prepared);
            // Flushed per row so results appear while the slower reads run.
            out.flush();
            sumRaw += asIs;
            sumPrepared += prepared;
            ++count;
        }
    }
    // Guards the division when the filter matched no case, leaving only the header.
    if (count > 0)
        out << row(QStringLiteral("mean"), sumRaw / count, sumPrepared / count);
    return 0;
}
