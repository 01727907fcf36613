#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

/// Documents written by the tests themselves, as a student's files would arrive: PDFs written by
/// Qt with Chinese text, scanned pages (text drawn into an image, the image into the PDF), blank
/// pages and broken files. Needs a QGuiApplication (fonts).
namespace DocumentFixtures {
/// A question bank in the paste grammar, with characters whose glyphs fonts share with radicals.
QString sampleBank();

/// One PDF page per entry of `pages`, each with its text as real text.
bool writeTextPdf(const QString &path, const QStringList &pages);
/// One PDF page per entry, each a single grey-scale image of its text and no text of its own.
bool writeScannedPdf(const QString &path, const QStringList &pages);
/// One page per entry: real text, or a scanned image when the entry starts with "scan:",
/// or nothing when it is empty.
bool writeMixedPdf(const QString &path, const QStringList &pages);
/// A PDF whose encryption dictionary asks for a password.
bool writeLockedPdf(const QString &path);
bool writeFile(const QString &path, const QByteArray &bytes);
/// Writes `bytes` to `name` inside `dir`; the file's path, or empty when it could not be written.
QString writeInto(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes);

/// The parts of a zip file (a .docx or .odt): each name with its bytes.
using Parts = QList<std::pair<QString, QByteArray>>;
/// A zip file of `parts`, in their order.
bool writeZip(const QString &path, const Parts &parts);

/// A PDF of `objects` (numbered from 1, the first the catalog) with a correct cross-reference table.
QByteArray pdfOf(const QList<QByteArray> &objects);

/// Small hostile PDFs, as an attacker would craft them.
enum class HostilePdf
{
    /// Form objects that each draw the next one eight times, twelve deep, the last drawing the
    /// first: billions of drawings from a few kilobytes.
    NestedForms,
    /// A form that draws itself.
    SelfReferencingForm,
    /// One blank page 19000 pt square: gigabytes when rendered for OCR.
    HugeBlankPage,
    /// A page tree without pages.
    NoPages,
    /// The nested forms' file cut after its first third.
    Truncated,
};
QByteArray hostilePdf(HostilePdf kind);

/// A picture of `text` as a screen or a scanner shows it: dark text on white, `pixelSize` pixels
/// high in `family`, wrapped to `width` pixels, with a margin.
QImage textPicture(const QString &text, const QString &family, int pixelSize, int width);

/// What a phone camera does to a page held in front of it.
struct PhotoDefects
{
    double degrees = 0; // the page turned by this much
    double blur = 0; // box-blur radius in pixels, after scaling
    double lighting = 0; // 0 even; 0.6: the far corner has 40% of the light of the near one
    double scale = 1; // the camera's resolution against the picture's
    int jpegQuality = -1; // -1: kept lossless (PNG)
    int noise = 0; // grey levels of sensor noise either way
};
/// The bytes of `page` photographed with `defects` (JPEG or PNG); the noise is seeded, so the
/// same call gives the same bytes.
QByteArray photographed(const QImage &page, const PhotoDefects &defects);

/// `s` as recognised text is compared: white space left out, full-width punctuation as ASCII.
QString comparable(const QString &s);

/// The share of `expected`'s characters that `actual` has in the same order (white space and the
/// width of punctuation ignored): 1.0 when recognition read every character.
double characterAccuracy(const QString &expected, const QString &actual);
} // namespace DocumentFixtures
