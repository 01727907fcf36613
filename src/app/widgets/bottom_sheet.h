#pragma once

#include "modal_overlay.h"

#include <QColor>
#include <QList>

#include <functional>

class ListTile;
class QLabel;
class QScrollArea;
class QVBoxLayout;

/// One entry of a bottom sheet; a default entry (empty title) is a thin divider.
struct SheetEntry
{
    QVariant value;
    QString icon;
    QColor iconColor;
    QString title;
    QString subtitle;
    QString objectName;

    static SheetEntry divider() { return {}; }
};

/// A modal sheet that rises from the bottom of the window and closes with the value of the tapped entry.
/// Long content scrolls; the sheet never covers the whole window. It opens with its first entry
/// focused; the arrow keys (and Home, End) move between entries, Enter or Space chooses one.
class BottomSheet : public ModalOverlay
{
    Q_OBJECT
public:
    explicit BottomSheet(QWidget *context, const QString &title = {});

    /// An entry that closes the sheet with `entry.value`.
    ListTile *addEntry(const SheetEntry &entry);
    /// An entry that runs `action` instead of closing the sheet.
    ListTile *addAction(const SheetEntry &entry, std::function<void()> action);
    void addDivider();
    /// Any other content, in the place of entries (a slider, a note).
    void addContent(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    ListTile *makeTile(const SheetEntry &entry);
    QList<ListTile *> tiles() const;
    bool moveFocus(int key);
    void fitContent();

    QScrollArea *m_scroll;
    QVBoxLayout *m_entries;
};

/// Shows a sheet of `entries`: the value of the tapped one, or none when dismissed.
std::optional<QVariant> showBottomSheet(QWidget *context, const QList<SheetEntry> &entries,
                                        const QString &title = {});
