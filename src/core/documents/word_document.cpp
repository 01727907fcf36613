/*
 * Extracts the text of .docx and .odt packages. extract opens the zip, chooses a reader by the
 * mimetype part or by which parts exist, and turns the body XML into lines through Lines, which
 * also joins table rows with bars. List labels are rebuilt from the numbering and style parts;
 * their counters advance as each paragraph closes, so the numbering and style parts must be read
 * before the body. Each reader also names the pictures the body shows. When the text has fewer
 * than ScanTextChars visible characters and there are pictures, those pictures are read by OCR
 * through PictureText. Every part is bounded by MaxPartBytes, and malformed XML is refused through
 * damaged().
 */
#include "word_document.h"

#include "documents/picture_text.h"
#include "text/white_space.h"

#include <QCollator>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <algorithm>
#include <array>

// Thrown as Unreadable for any path ending in .doc, before the file is opened.
const QString WordDocument::LegacyWordText
    = QStringLiteral("暂不支持 .doc 文件，请用 Word 或 WPS 另存为 .docx 后再导入");
// The message every damaged() call carries, so any failure inside a package reads the same to the
// user.
const QString WordDocument::DamagedText = damagedDocumentText();

namespace {

// Marked noreturn so that callers such as readPart need no value after a failed check.
[[noreturn]] void damaged()
{
    throw DocumentTextError(DocumentTextError::Reason::Damaged, WordDocument::DamagedText);
}

/// One part of the zip, refused when it would inflate past the limit (the size in the directory
/// can lie, so the bytes are counted as they come).
QByteArray readPart(QuaZip &zip, const QString &name, bool required)
{
    // A missing part is asked of the directory first: a failed lookup leaves the zip in error.
    if (!zip.getFileNameList().contains(name) || !zip.setCurrentFile(name)) {
        // A required part that is missing makes the whole package damaged.
        if (required)
            damaged();
        // An empty array stands for an absent optional part. readWordNumbering returns at once on
        // it, and readWordStyles, which never checks for an XML error, simply finds no styles in
        // it.
        return {};
    }
    QuaZipFileInfo64 info;
    // The declared size refuses an oversized part before any inflating; the loop below still
    // counts the real bytes.
    if (!zip.getCurrentFileInfo(&info) || info.uncompressedSize > quint64(WordDocument::MaxPartBytes))
        damaged();
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        damaged();
    QByteArray data;
    // Each chunk is checked before it is appended, so `data` never holds more than MaxPartBytes.
    char buffer[65536];
    while (true) {
        const qint64 n = file.read(buffer, sizeof buffer);
        // A negative count is a read or inflate error, not the end of the part.
        if (n < 0)
            damaged();
        if (n == 0)
            break;
        if (data.size() + n > WordDocument::MaxPartBytes)
            damaged();
        data.append(buffer, n);
    }
    file.close();
    // Closing the entry can still report an error that the reads did not, and getZipError then
    // holds it.
    if (file.getZipError() != UNZ_OK)
        damaged();
    return data;
}

// ---- list numbers as the document draws them ----------------------------------------------

QString letters(int n, char16_t a)
{
    // Letters counted without a zero digit, as columns are: 1 gives "a", 26 gives "z", 27 gives
    // "aa", and 28 runs --n to 27, giving 'b', then n to 1, giving 'a', for "ab". Zero or a
    // negative n gives an empty string.
    QString out;
    while (n > 0) {
        --n;
        out.prepend(QChar(char16_t(a + n % 26)));
        n /= 26;
    }
    return out;
}

// Greedy subtraction over the table: 1994 takes m, cm, xc and iv to give "mcmxciv". The n < 4000
// guard gives an empty string from 4000 up, and zero or a negative n also gives an empty string.
QString roman(int n, bool upper)
{
    static const std::array<std::pair<int, const char *>, 13> table { { { 1000, "m" },
                                                                        { 900, "cm" },
                                                                        { 500, "d" },
                                                                        { 400, "cd" },
                                                                        { 100, "c" },
                                                                        { 90, "xc" },
                                                                        { 50, "l" },
                                                                        { 40, "xl" },
                                                                        { 10, "x" },
                                                                        { 9, "ix" },
                                                                        { 5, "v" },
                                                                        { 4, "iv" },
                                                                        { 1, "i" } } };
    QString out;
    for (const auto &[value, digits] : table) {
        while (n >= value && n < 4000) {
            out += QLatin1StringView(digits);
            n -= value;
        }
    }
    return upper ? out.toUpper() : out;
}

// Chinese numerals from 1 to 99, with Arabic digits outside that range. For example, 10 gives "十",
// 21 gives "二十一" and 30 gives "三十". The 〇 digit is never used, because a zero in the ones place
// adds nothing.
QString chinese(int n)
{
    static const QString digits = QStringLiteral("〇一二三四五六七八九");
    if (n <= 0 || n >= 100)
        return QString::number(n);
    if (n < 10)
        return QString(digits[n]);
    QString out = n / 10 == 1 ? QStringLiteral("十") : QString(digits[n / 10]) + u'十';
    if (n % 10)
        out += digits[n % 10];
    return out;
}

/// A number in one of the numbering formats of Word (w:numFmt) or OpenDocument (style:num-format).
QString formatNumber(int n, const QString &format)
{
    // Each format has two spellings: Word's numFmt name, or the first character of the sequence,
    // which is how OpenDocument's num-format names it.
    if (format == u"upperLetter" || format == u"A")
        return letters(n, u'A');
    if (format == u"lowerLetter" || format == u"a")
        return letters(n, u'a');
    if (format == u"upperRoman" || format == u"I")
        return roman(n, true);
    if (format == u"lowerRoman" || format == u"i")
        return roman(n, false);
    if (format.startsWith(u"chinese") || format == u"ideographDigital" || format == u"taiwaneseCounting"
        || format.startsWith(u"一"))
        return chinese(n);
    if (format == u"ideographTraditional" || format.startsWith(u"甲")) {
        static const QString stems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
        return n >= 1 && n <= 10 ? QString(stems[n - 1]) : QString::number(n);
    }
    // The enclosed forms exist only for 1 to 20, so 21 in a circle format falls through every
    // later test to Arabic digits. For example, 3 becomes U+2460 + 2, which is ③.
    if ((format == u"decimalEnclosedCircle" || format == u"decimalEnclosedCircleChinese"
         || format.startsWith(u"①"))
        && n >= 1 && n <= 20)
        return QString(QChar(char16_t(0x2460 + n - 1)));
    if (format == u"decimalEnclosedParen" && n >= 1 && n <= 20)
        return QString(QChar(char16_t(0x2474 + n - 1)));
    if (format == u"decimalEnclosedFullstop" && n >= 1 && n <= 20)
        return QString(QChar(char16_t(0x2488 + n - 1)));
    // Each ASCII digit is shifted to its full-width form at U+FF10 onward, so 12 gives "１２".
    if (format.startsWith(u"decimalFullWidth") || format.startsWith(u"１")) {
        QString out = QString::number(n);
        for (QChar &c : out)
            c = QChar(char16_t(c.unicode() - u'0' + 0xFF10));
        return out;
    }
    // Pads only one digit: 7 gives "07", while 12 stays "12".
    if (format == u"decimalZero")
        return n < 10 ? QStringLiteral("0%1").arg(n) : QString::number(n);
    // An empty result makes the callers leave the label out, so the paragraph keeps its bare text.
    if (format == u"bullet" || format == u"none" || format.isEmpty())
        return {};
    // Anything else, such as "decimal", or the "1" that readOdfBody passes for a level without a
    // format, becomes Arabic digits.
    return QString::number(n);
}

// ---- Word -----------------------------------------------------------------------------------

struct WordLevel
{
    // These defaults stand in when an abstract list lacks a level, or a level lacks its start,
    // numFmt or lvlText.
    int start = 1;
    QString format = QStringLiteral("decimal");
    QString text = QStringLiteral("%1.");
};

// Holds every numbering definition from numbering.xml and styles.xml, plus the running counters
// that label() advances, one paragraph after another, across the whole body.
struct WordNumbering
{
    QHash<QString, QHash<int, WordLevel>> abstracts; // abstractNumId → levels
    QHash<QString, QString> numToAbstract; // numId → abstractNumId
    QHash<QString, QHash<int, int>> startOverrides; // numId → level → start
    QHash<QString, std::pair<QString, int>> styles; // styleId → (numId, ilvl)
    QHash<QString, QString> basedOn; // styleId → parent styleId

    // Counters by numId; -1 where a level has not been numbered since it was reset.
    QHash<QString, std::array<int, 9>> counters;

    // An unknown numId or level gives the default WordLevel. A lvlOverride's startOverride
    // replaces only the start, not the format or the text.
    WordLevel level(const QString &numId, int ilvl) const
    {
        WordLevel l = abstracts.value(numToAbstract.value(numId)).value(ilvl);
        if (const auto o = startOverrides.value(numId); o.contains(ilvl))
            l.start = o.value(ilvl);
        return l;
    }

    // Each call numbers one paragraph, so calls must come in document order.
    QString label(const QString &numId, int ilvl)
    {
        // ilvl is limited to 0–8 because the counters hold nine levels. A numId of "0", or one
        // that no num element maps, gives no label.
        if (numId.isEmpty() || numId == u"0" || !numToAbstract.contains(numId) || ilvl < 0 || ilvl > 8)
            return {};
        auto it = counters.find(numId);
        if (it == counters.end()) {
            std::array<int, 9> fresh;
            fresh.fill(-1);
            it = counters.insert(numId, fresh);
        }
        std::array<int, 9> &c = *it;
        // The first item at a level takes the level's start and later ones add one. Clearing the
        // deeper levels makes a sub-list restart after its parent advances. The counter moves even
        // for bullet levels, so a bullet still restarts the numbered levels below it.
        c[ilvl] = c[ilvl] < 0 ? level(numId, ilvl).start : c[ilvl] + 1;
        for (int deeper = ilvl + 1; deeper < 9; ++deeper)
            c[deeper] = -1;
        const WordLevel l = level(numId, ilvl);
        if (l.format == u"bullet" || l.format == u"none")
            return {};
        QString out = l.text;
        // Replaces each %1…%9 in lvlText with its level's counter in that level's own format. For
        // example, with counters [2, 3] and lvlText "%1.%2.", label gives "2.3.". A level not yet
        // reached shows its start.
        for (int k = 0; k < 9; ++k) {
            const QString placeholder = QStringLiteral("%%1").arg(k + 1);
            if (!out.contains(placeholder))
                continue;
            const int value = c[k] < 0 ? level(numId, k).start : c[k];
            out.replace(placeholder, formatNumber(value, level(numId, k).format));
        }
        return out;
    }

    // Follows basedOn for up to ten hops, so a cycle of styles ends. With no numbered ancestor it
    // returns an empty numId, which label() ignores.
    std::pair<QString, int> styleNumbering(QString styleId) const
    {
        for (int depth = 0; depth < 10 && !styleId.isEmpty(); ++depth) {
            if (styles.contains(styleId))
                return styles.value(styleId);
            styleId = basedOn.value(styleId);
        }
        return {};
    }
};

// Returns the first attribute whose local name matches, whatever its prefix, or an empty string
// when there is none.
QString attr(const QXmlStreamReader &xml, QStringView name)
{
    // Word's attributes are namespaced ("w:val"); the local name is enough here.
    for (const QXmlStreamAttribute &a : xml.attributes()) {
        if (a.name() == name)
            return a.value().toString();
    }
    return {};
}

// abstractNum and num each clear the other's id. Because of this, lvl and its start, numFmt and
// lvlText count only inside an abstract definition, while lvlOverride, startOverride and
// abstractNumId count only inside a num.
void readWordNumbering(const QByteArray &data, WordNumbering &n)
{
    if (data.isEmpty())
        return; // a document without lists
    QXmlStreamReader xml(data);
    QString abstractId;
    QString numId;
    int ilvl = -1;
    WordLevel level;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            // A level is stored at its end tag, once all its child elements have set `level`.
            if (xml.isEndElement() && xml.name() == u"lvl" && !abstractId.isEmpty() && ilvl >= 0) {
                n.abstracts[abstractId].insert(ilvl, level);
                ilvl = -1;
            }
            // Resetting ilvl after an override stops a later startOverride from attaching to the
            // wrong level.
            if (xml.isEndElement() && xml.name() == u"lvlOverride")
                ilvl = -1;
            continue;
        }
        const QStringView name = xml.name();
        if (name == u"abstractNum") {
            abstractId = attr(xml, u"abstractNumId");
            numId.clear();
        } else if (name == u"num") {
            numId = attr(xml, u"numId");
            abstractId.clear();
        } else if (name == u"abstractNumId" && !numId.isEmpty()) {
            n.numToAbstract.insert(numId, attr(xml, u"val"));
        } else if (name == u"lvl" && !abstractId.isEmpty()) {
            ilvl = attr(xml, u"ilvl").toInt();
            level = WordLevel();
        } else if (name == u"lvlOverride" && !numId.isEmpty()) {
            ilvl = attr(xml, u"ilvl").toInt();
        } else if (name == u"startOverride" && !numId.isEmpty() && ilvl >= 0) {
            n.startOverrides[numId].insert(ilvl, attr(xml, u"val").toInt());
        } else if (ilvl >= 0 && !abstractId.isEmpty()) {
            if (name == u"start")
                level.start = attr(xml, u"val").toInt();
            else if (name == u"numFmt")
                level.format = attr(xml, u"val");
            else if (name == u"lvlText")
                level.text = attr(xml, u"val");
        }
    }
    if (xml.hasError())
        damaged();
}

// Records each style's numbering at the style's end tag, with ilvl 0 when the style gives none,
// and records basedOn for every style. XML errors here are not refused, so a damaged styles part
// only loses list labels.
void readWordStyles(const QByteArray &data, WordNumbering &n)
{
    QXmlStreamReader xml(data);
    QString styleId;
    QString numId;
    int ilvl = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::EndElement && xml.name() == u"style") {
            if (!styleId.isEmpty() && !numId.isEmpty())
                n.styles.insert(styleId, { numId, ilvl });
            styleId.clear();
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        if (name == u"style") {
            styleId = attr(xml, u"styleId");
            numId.clear();
            ilvl = 0;
        } else if (name == u"basedOn" && !styleId.isEmpty()) {
            n.basedOn.insert(styleId, attr(xml, u"val"));
        } else if (name == u"numId" && !styleId.isEmpty()) {
            numId = attr(xml, u"val");
        } else if (name == u"ilvl" && !styleId.isEmpty()) {
            ilvl = attr(xml, u"val").toInt();
        }
    }
}

/// Lines of text, with the cells of a table row kept apart.
class Lines
{
public:
    // Inside a table, paragraphs are trimmed and joined with spaces into the current cell. Outside
    // a table, each paragraph becomes a line as it is, so an empty paragraph gives an empty line.
    void paragraph(const QString &text)
    {
        if (m_tableDepth > 0) {
            if (!text.trimmed().isEmpty()) {
                if (!m_cell.isEmpty())
                    m_cell += u' ';
                m_cell += text.trimmed();
            }
            return;
        }
        add(text);
    }
    void startTable() { ++m_tableDepth; }
    void endTable()
    {
        if (m_tableDepth > 0)
            --m_tableDepth;
    }
    void endCell()
    {
        m_cell.replace(u'|', u'｜'); // a bar in a cell is no boundary
        m_row.append(m_cell);
        m_cell.clear();
    }
    void endRow()
    {
        if (m_tableDepth > 1)
            return; // a table in a cell reads into that cell
        // A row whose cells are all empty gives no line.
        bool any = false;
        for (const QString &c : std::as_const(m_row))
            any = any || !c.isEmpty();
        if (any)
            add(m_row.join(QStringLiteral(" | ")));
        m_row.clear();
    }
    QString text() const { return m_lines.join(u'\n'); }

private:
    // m_size counts UTF-16 characters plus newlines, and doubling it gives the bytes of the joined
    // text. This keeps the output within the same bound as one part.
    void add(const QString &line)
    {
        m_size += line.size() + 1;
        if (m_size * 2 > WordDocument::MaxPartBytes)
            damaged();
        m_lines.append(line);
    }

    QStringList m_lines;
    QStringList m_row;
    QString m_cell;
    int m_tableDepth = 0;
    qint64 m_size = 0;
};

// Gathers each w:p's text and paragraph properties, then emits the paragraph, with its list label
// in front, at the end tag. `depth` counts open elements to refuse absurd nesting. Every call that
// consumes an element's end tag itself lowers `depth` by hand.
QString readWordBody(const QByteArray &data, WordNumbering &numbering)
{
    QXmlStreamReader xml(data);
    Lines lines;
    QString text;
    QString numId;
    QString styleId;
    int ilvl = -1;
    bool inPPr = false;
    bool inParagraph = false;
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > 256)
                damaged(); // nesting no real document has
            const QStringView name = xml.name();
            // A new paragraph forgets the previous one's text and numbering properties.
            if (name == u"p") {
                inParagraph = true;
                text.clear();
                numId.clear();
                styleId.clear();
                ilvl = -1;
            } else if (name == u"pPr") {
                inPPr = true;
            } else if (inPPr && name == u"numId") {
                numId = attr(xml, u"val");
            } else if (inPPr && name == u"ilvl") {
                ilvl = attr(xml, u"val").toInt();
            } else if (inPPr && name == u"pStyle") {
                styleId = attr(xml, u"val");
            } else if (name == u"t" && !inPPr) {
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
            } else if (name == u"tab" && !inPPr) {
                text += u'\t';
            } else if ((name == u"br" || name == u"cr") && !inPPr) {
                text += u'\n';
            } else if (name == u"noBreakHyphen") {
                text += u'-';
            } else if (name == u"del" || name == u"delText" || name == u"instrText" || name == u"moveFrom"
                       || name == u"Fallback" || name == u"footnoteReference" || name == u"commentReference"
                       || name == u"delInstrText" || name == u"rPr" || name == u"sectPr") {
                // These elements are skipped whole: deleted and moved-away text, field
                // instructions, the Fallback copy of alternate content (its Choice is read
                // instead, so the text is not doubled), note and comment references, run
                // properties and section properties.
                xml.skipCurrentElement();
                --depth;
            } else if (name == u"tbl") {
                lines.startTable();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            const QStringView name = xml.name();
            if (name == u"pPr") {
                inPPr = false;
            } else if (name == u"p" && inParagraph) {
                inParagraph = false;
                // A paragraph's own numId takes precedence over its style's. Its own ilvl also
                // wins over the style's level, while the style's level fills in when the paragraph
                // has none.
                if (numId.isEmpty() && !styleId.isEmpty()) {
                    const auto [styleNum, styleLevel] = numbering.styleNumbering(styleId);
                    numId = styleNum;
                    if (ilvl < 0)
                        ilvl = styleLevel;
                }
                // A numId without any ilvl is numbered at level 0. Calling label for every
                // paragraph, even an empty one, keeps the counters in step with Word.
                const QString label = numbering.label(numId, std::max(ilvl, 0));
                lines.paragraph(label.isEmpty() ? text : label + u' ' + text);
            } else if (name == u"tc") {
                lines.endCell();
            } else if (name == u"tr") {
                lines.endRow();
            } else if (name == u"tbl") {
                lines.endTable();
            }
        }
    }
    if (xml.hasError())
        damaged();
    return lines.text();
}

/// The pictures a Word body shows, as part names in the order they appear.
QStringList wordPictures(QuaZip &zip, const QByteArray &body)
{
    // Maps relationship ids to part names. External links are left out, since they point outside
    // the package.
    QHash<QString, QString> targets;
    QXmlStreamReader rels(readPart(zip, QStringLiteral("word/_rels/document.xml.rels"), false));
    while (!rels.atEnd()) {
        if (rels.readNext() != QXmlStreamReader::StartElement || rels.name() != u"Relationship"
            || attr(rels, u"TargetMode") == u"External")
            continue;
        QString target = attr(rels, u"Target");
        // Targets are relative to word/, or absolute from the package's root.
        target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("word/") + target;
        targets.insert(attr(rels, u"Id"), target);
    }
    QStringList pictures;
    QXmlStreamReader xml(body);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // DrawingML pictures (a:blip r:embed) and the older VML ones (v:imagedata r:id).
        const QString id = xml.name() == u"blip" ? attr(xml, u"embed")
            : xml.name() == u"imagedata"         ? attr(xml, u"id")
                                                 : QString();
        // An id with no internal target is ignored. A picture shown twice is listed once, at its
        // first place.
        if (const QString target = targets.value(id); !target.isEmpty() && !pictures.contains(target))
            pictures.append(target);
    }
    return pictures;
}

DocumentText readDocx(QuaZip &zip, QStringList &pictures)
{
    // Numbering and styles are read into `numbering` before the body, because readWordBody reads
    // both while it labels paragraphs.
    WordNumbering numbering;
    readWordNumbering(readPart(zip, QStringLiteral("word/numbering.xml"), false), numbering);
    readWordStyles(readPart(zip, QStringLiteral("word/styles.xml"), false), numbering);
    const QByteArray body = readPart(zip, QStringLiteral("word/document.xml"), true);
    pictures = wordPictures(zip, body);
    return { readWordBody(body, numbering), 0, false };
}

// ---- OpenDocument ---------------------------------------------------------------------------

struct OdfLevel
{
    // An empty format marks a bullet level, which gets no label.
    QString format; // empty: a bullet
    QString prefix;
    QString suffix;
    int start = 1;
    // How many levels, counting up from this one, the label shows: 2 at level 3 shows levels 2 and
    // 3, as in "1.4".
    int displayLevels = 1;
};

using OdfListStyles = QHash<QString, QHash<int, OdfLevel>>;

// Level numbers are 1-based, as text:level gives them. A later definition with the same style name
// and level replaces the earlier one.
void readOdfListStyles(const QByteArray &data, OdfListStyles &styles, QHash<QString, QString> &paragraphLists)
{
    QXmlStreamReader xml(data);
    QString listStyle;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            if (xml.isEndElement() && xml.name() == u"list-style")
                listStyle.clear();
            continue;
        }
        const QStringView name = xml.name();
        if (name == u"list-style") {
            listStyle = attr(xml, u"name");
        } else if (!listStyle.isEmpty()
                   && (name == u"list-level-style-number" || name == u"list-level-style-bullet")) {
            OdfLevel l;
            if (name == u"list-level-style-number") {
                l.format = attr(xml, u"num-format");
                l.prefix = attr(xml, u"num-prefix");
                l.suffix = attr(xml, u"num-suffix");
                const QString start = attr(xml, u"start-value");
                l.start = start.isEmpty() ? 1 : start.toInt();
                const QString display = attr(xml, u"display-levels");
                l.displayLevels = display.isEmpty() ? 1 : std::clamp(display.toInt(), 1, 10);
            }
            styles[listStyle].insert(attr(xml, u"level").toInt(), l);
        } else if (name == u"style") {
            // A paragraph style may bring its list with it.
            const QString list = attr(xml, u"list-style-name");
            if (!list.isEmpty())
                paragraphLists.insert(attr(xml, u"name"), list);
        }
    }
}

QString readOdfBody(const QByteArray &data, const OdfListStyles &styles)
{
    QXmlStreamReader xml(data);
    Lines lines;
    struct List
    {
        QString style;
        int level;
    };
    QList<List> lists;
    QHash<QString, std::array<int, 10>> counters; // list style → number of each level
    QString pendingLabel; // the label of a list item, for its first paragraph
    QString text;
    int paragraphDepth = 0;
    int depth = 0;
    bool inBody = false;

    // Counters per list style, where 0 means not yet numbered, and index level − 1. A list item's
    // start-value replaces the count. For example, with counters [3, 1], display-levels 2 at level
    // 2 and a suffix of ".", the label is "3.1.".
    const auto labelFor = [&](const QString &style, int level, int startOverride) {
        auto it = counters.find(style);
        if (it == counters.end()) {
            std::array<int, 10> fresh;
            fresh.fill(0);
            it = counters.insert(style, fresh);
        }
        std::array<int, 10> &c = *it;
        const QHash<int, OdfLevel> levels = styles.value(style);
        const OdfLevel l = levels.value(level);
        c[level - 1] = startOverride > 0 ? startOverride : (c[level - 1] == 0 ? l.start : c[level - 1] + 1);
        for (int deeper = level; deeper < 10; ++deeper)
            c[deeper] = 0;
        if (l.format.isEmpty())
            return QString(); // a bullet
        QStringList parts;
        for (int k = std::max(1, level - l.displayLevels + 1); k <= level; ++k) {
            const OdfLevel lk = levels.value(k);
            parts.append(formatNumber(c[k - 1] == 0 ? lk.start : c[k - 1],
                                      lk.format.isEmpty() ? QStringLiteral("1") : lk.format));
        }
        return l.prefix + parts.join(u'.') + l.suffix;
    };

    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > 256)
                damaged();
            const QStringView name = xml.name();
            // Only elements inside the office body count; styles and declarations before it are
            // passed over.
            if (name == u"text" && xml.namespaceUri().contains(u"office")) {
                inBody = true;
                continue;
            }
            if (!inBody)
                continue;
            // These elements are skipped whole: tracked changes, comments, notes, frames, sequence
            // declarations, tables of contents and cells hidden under a merged cell.
            if (name == u"tracked-changes" || name == u"annotation" || name == u"note" || name == u"frame"
                || name == u"sequence-decls" || name == u"table-of-content"
                || name == u"covered-table-cell") {
                xml.skipCurrentElement();
                --depth;
            } else if (name == u"list") {
                // A nested list without its own style inherits its parent's. Its level is its
                // nesting depth, capped at 10 to fit the counters.
                const QString own = attr(xml, u"style-name");
                const QString style
                    = !own.isEmpty() ? own : (lists.isEmpty() ? QString() : lists.last().style);
                const int level = lists.size() + 1;
                // Only an outermost list can restart the numbering, and only when it is not marked
                // to continue an earlier list.
                if (lists.isEmpty() && attr(xml, u"continue-numbering") != u"true"
                    && attr(xml, u"continue-list").isEmpty())
                    counters.remove(style);
                lists.append({ style, std::min(level, 10) });
            } else if (name == u"list-item" && !lists.isEmpty()) {
                const QString start = attr(xml, u"start-value");
                pendingLabel = labelFor(lists.last().style, lists.last().level, start.toInt());
            } else if (name == u"p" || name == u"h") {
                // A paragraph nested in another keeps adding to the outer text, which is emitted
                // when the outermost one closes.
                if (paragraphDepth++ == 0)
                    text.clear();
            } else if (name == u"s" && paragraphDepth > 0) {
                const QString count = attr(xml, u"c");
                // text:s stands for c spaces, kept to 1–1000 so that a huge count cannot bloat the
                // text.
                text += QString(std::clamp(count.isEmpty() ? 1 : count.toInt(), 1, 1000), u' ');
            } else if (name == u"tab" && paragraphDepth > 0) {
                text += u'\t';
            } else if (name == u"line-break" && paragraphDepth > 0) {
                text += u'\n';
            } else if (name == u"table") {
                lines.startTable();
            }
        } else if (token == QXmlStreamReader::Characters && paragraphDepth > 0) {
            text += xml.text();
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (!inBody)
                continue;
            const QStringView name = xml.name();
            if ((name == u"p" || name == u"h") && paragraphDepth > 0 && --paragraphDepth == 0) {
                // The item's label goes only in front of its first paragraph; clearing it leaves
                // later paragraphs of the same item bare.
                lines.paragraph(pendingLabel.isEmpty() ? text : pendingLabel + u' ' + text);
                pendingLabel.clear();
            } else if (name == u"list" && !lists.isEmpty()) {
                lists.removeLast();
            } else if (name == u"table-cell") {
                lines.endCell();
            } else if (name == u"table-row") {
                lines.endRow();
            } else if (name == u"table") {
                lines.endTable();
            } else if (name == u"text" && xml.namespaceUri().contains(u"office")) {
                inBody = false;
            }
        }
    }
    if (xml.hasError())
        damaged();
    return lines.text();
}

/// The pictures an OpenDocument body shows (draw:image), in order.
QStringList odfPictures(const QByteArray &content)
{
    QStringList pictures;
    QXmlStreamReader xml(content);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"image")
            continue;
        // Hrefs with a colon are dropped, since they name something outside the package. A leading
        // "./" is stripped so that the name matches the zip entry's.
        QString href = attr(xml, u"href");
        if (href.startsWith(QLatin1String("./")))
            href = href.mid(2);
        if (!href.isEmpty() && !href.contains(u':') && !pictures.contains(href))
            pictures.append(href);
    }
    return pictures;
}

DocumentText readOdt(QuaZip &zip, QStringList &pictures)
{
    OdfListStyles styles;
    QHash<QString, QString> paragraphLists;
    // styles.xml is read before content.xml, so the content's automatic list styles replace
    // same-named levels.
    readOdfListStyles(readPart(zip, QStringLiteral("styles.xml"), false), styles, paragraphLists);
    const QByteArray content = readPart(zip, QStringLiteral("content.xml"), true);
    readOdfListStyles(content, styles, paragraphLists);
    pictures = odfPictures(content);
    return { readOdfBody(content, styles), 0, false };
}

/// Fewer visible characters than this, next to pictures, make a document a scan saved as a word
/// processor's file: a scanning app's caption or a page number, no bank.
constexpr qsizetype ScanTextChars = 20;

// Stops counting at ScanTextChars. For example, "第1页" has 3 visible characters and looks scanned,
// and so does empty text.
bool looksScanned(const QString &text)
{
    qsizetype visible = 0;
    for (const QChar c : text) {
        if (!WhiteSpace::isSpace(c.unicode()) && ++visible >= ScanTextChars)
            return false;
    }
    return true;
}

/// The pictures to read: those the body shows, or, when it names none in a way read here, every
/// picture in the package in natural order (image2 before image10).
QStringList picturesToRead(const QStringList &shown, const QStringList &names)
{
    if (!shown.isEmpty())
        return shown;
    QStringList media;
    for (const QString &name : names) {
        // Only files under the media folders of Word (word/media/) or OpenDocument (Pictures/) are
        // taken; names ending in '/' are folder entries.
        if ((name.startsWith(QLatin1String("word/media/")) || name.startsWith(QLatin1String("Pictures/")))
            && !name.endsWith(u'/'))
            media.append(name);
    }
    QCollator natural;
    natural.setNumericMode(true);
    std::sort(media.begin(), media.end(), natural);
    return media;
}

/// A scanned document's text: its pictures read by OCR, after what little text it has.
DocumentText readScan(QuaZip &zip, const DocumentText &body, const QStringList &pictures,
                      const WordDocument::Hooks &hooks)
{
    QList<QByteArray> data;
    qint64 total = 0;
    for (const QString &name : pictures) {
        // A part that cannot be found gives an empty array, which pageCount reads as no pages and
        // skipUnknown then passes over.
        data.append(readPart(zip, name, false));
        total += data.back().size();
        // The total across all pictures is bounded, like one picture file.
        if (total > PictureText::MaxFileBytes)
            damaged();
    }
    // With skipUnknown set, drawings that no picture decoder reads are skipped instead of refusing
    // the document.
    DocumentText read = PictureText::extract(data, hooks, PictureText::Preparation::Photo, true);
    const QString caption = WhiteSpace::trim(body.text);
    // The caption comes first. When OCR finds nothing, the body's own text is kept as it was.
    if (!caption.isEmpty() && !read.text.isEmpty())
        read.text = caption + u'\n' + read.text;
    else if (read.text.isEmpty())
        read.text = body.text;
    return read;
}

} // namespace

bool WordDocument::handles(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"docx" || suffix == u"odt";
}

bool WordDocument::isLegacyWord(const QString &path)
{
    return QFileInfo(path).suffix().toLower() == u"doc";
}

DocumentText WordDocument::extract(const QString &path, const Hooks &hooks)
{
    if (isLegacyWord(path))
        throw DocumentTextError(DocumentTextError::Reason::Unreadable, LegacyWordText);
    if (!QFileInfo(path).isFile())
        throw DocumentTextError(DocumentTextError::Reason::Unreadable,
                                QStringLiteral("文件不存在或无法读取"));
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        damaged();
    // The document's own type, not its name, decides which reader runs.
    const QStringList names = zip.getFileNameList();
    // A docx has no mimetype part, so this is empty for it.
    const QByteArray mime = readPart(zip, QStringLiteral("mimetype"), false).trimmed();
    QStringList pictures;
    DocumentText text;
    // An OpenDocument is recognised by its mimetype, or, when that part is absent, by a
    // content.xml part. Anything else must have Word's body part, or it is refused.
    if (mime == "application/vnd.oasis.opendocument.text"
        || (mime.isEmpty() && names.contains(QStringLiteral("content.xml"))))
        text = readOdt(zip, pictures);
    else if (names.contains(QStringLiteral("word/document.xml")))
        text = readDocx(zip, pictures);
    else
        damaged();
    pictures = picturesToRead(pictures, names);
    // OCR runs only when there are pictures and next to no text.
    if (pictures.isEmpty() || !looksScanned(text.text))
        return text;
    return readScan(zip, text, pictures, hooks);
}
