#pragma once

#include <QStringList>

class QFont;

/// Text broken into at most a few lines for painting in item delegates, where no QLabel exists.
namespace TextLines {
/// `text` wrapped at `width` into at most `maxLines` lines; when more would follow, the last line
/// holds the rest cut with an ellipsis. Line breaks in the text are kept.
QStringList wrap(const QString &text, const QFont &font, int width, int maxLines);
} // namespace TextLines
