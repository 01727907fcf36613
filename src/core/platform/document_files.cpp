/*
 * Tells import files apart by suffix alone, ignoring case, and builds the file dialog filter from
 * the same suffixes. Both functions read pictureSuffixes, so a picture format added there reaches
 * both at once. The Word, PDF and text suffixes are written out separately in each function and
 * have to be kept in step by hand.
 */
#include "document_files.h"

#include <QFileInfo>

namespace DocumentFiles {

const QStringList &pictureSuffixes()
{
    static const QStringList suffixes { QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                        QStringLiteral("bmp"), QStringLiteral("tif"), QStringLiteral("tiff"),
                                        QStringLiteral("webp") };
    return suffixes;
}

Kind kindOf(const QString &path)
{
    // Only the text after the last dot counts, so a.tar.pdf is a Pdf; a name without a suffix
    // gives Kind::Other.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"txt")
        return Kind::Text;
    if (suffix == u"pdf")
        return Kind::Pdf;
    if (suffix == u"docx" || suffix == u"odt" || suffix == u"doc")
        return Kind::Word;
    if (pictureSuffixes().contains(suffix))
        return Kind::Picture;
    return Kind::Other;
}

QString dialogFilter()
{
    QStringList patterns;
    for (const QString &suffix :
         QStringList { QStringLiteral("docx"), QStringLiteral("odt"), QStringLiteral("doc"),
                       QStringLiteral("pdf"), QStringLiteral("txt") }
             + pictureSuffixes()) {
        // File names from Windows and chat apps are often upper case.
        patterns << QStringLiteral("*.") + suffix << QStringLiteral("*.") + suffix.toUpper();
    }
    // Each suffix appears in both cases, giving pairs such as *.pdf *.PDF inside the parentheses.
    return QStringLiteral("Word / PDF / 图片 / TXT (%1)").arg(patterns.join(u' '));
}
} // namespace DocumentFiles
