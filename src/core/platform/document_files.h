#pragma once

#include <QString>
#include <QStringList>

/// The kinds of file the import reads, told by their names: the app's file dialog and drops, the
/// command line and the document worker agree on them here.
namespace DocumentFiles {
enum class Kind
{
    /// Plain text, read directly.
    Text,
    Pdf,
    /// .docx, .odt, and the legacy .doc that the reader refuses with a way out.
    Word,
    /// Photos, screenshots and scans, read by OCR.
    Picture,
    Other,
};

Kind kindOf(const QString &path);

/// The suffixes of Kind::Picture, lower case, without the dot.
const QStringList &pictureSuffixes();

/// A file dialog's name filter for every kind the import reads, upper-case names included.
QString dialogFilter();
} // namespace DocumentFiles
