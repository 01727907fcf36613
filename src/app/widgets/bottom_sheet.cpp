/*
 * Shows a modal overlay anchored to the bottom, with a grab handle, an optional title and a scroll
 * area holding a column of entries, dividers and other content. The column always ends with a
 * stretch, so every insert goes just before it at count() − 1. Entries are ListTiles that either
 * finish the sheet with their value or run an action. Each tile passes its key presses to the
 * sheet, which moves focus among the enabled, visible tiles. fitContent() resizes the scroll area
 * after each addition and when the sheet is shown.
 */
#include "bottom_sheet.h"

#include "list_tile.h"
#include "theme/colors.h"
#include "theme/metrics.h"
#include "theme/theme.h"
#include "ui_parts.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

BottomSheet::BottomSheet(QWidget *context, const QString &title)
    : ModalOverlay(context, Placement::Bottom)
{
    setObjectName(QStringLiteral("bottomSheet"));
    setAccessibleName(title);
    // Enter chooses the focused entry, so the ring shows it however the sheet was opened.
    setProperty("focusRingAlways", true);

    auto *handle = new QFrame(panel());
    handle->setFixedSize(36, 4);
    handle->setObjectName(QStringLiteral("sheetHandle"));
    panelLayout()->addWidget(handle, 0, Qt::AlignHCenter);
    // A smaller gap when there is no title below the handle.
    panelLayout()->addSpacing(title.isEmpty() ? 8 : 14);

    if (!title.isEmpty()) {
        auto *label = new QLabel(title, panel());
        label->setObjectName(QStringLiteral("sheetTitle"));
        label->setFont(Theme::font(Metrics::TitleLarge, QFont::DemiBold));
        label->setWordWrap(true);
        label->setContentsMargins(24, 0, 24, 10);
        panelLayout()->addWidget(label);
    }

    m_scroll = new QScrollArea(panel());
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Focus goes to the entries; the arrow keys move between them and scroll them into view.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    auto *body = new QWidget(m_scroll);
    m_entries = new QVBoxLayout(body);
    m_entries->setContentsMargins(0, 0, 0, 0);
    m_entries->setSpacing(0);
    // Entries stay at the top when a filter hides some of them; the stretch takes the space left.
    m_entries->addStretch(1);
    m_scroll->setWidget(body);
    panelLayout()->addWidget(m_scroll, 1);
}

ListTile *BottomSheet::makeTile(const SheetEntry &entry)
{
    auto *tile = new ListTile(entry.title, panel());
    tile->setObjectName(entry.objectName);
    if (!entry.icon.isEmpty())
        tile->setLeadingIcon(entry.icon, entry.iconColor.isValid() ? entry.iconColor : Colors::TextSecondary);
    tile->setSubtitle(entry.subtitle);
    // A tile with a subtitle needs height for a second line.
    tile->setMinimumHeight(entry.subtitle.isEmpty() ? 52 : 64);
    // Routes the tile's key presses through eventFilter() so the arrow keys move between tiles.
    tile->installEventFilter(this);
    // Example: a fresh column holds only the stretch (count 1), so the first tile goes in at index
    // 0 and the stretch stays last.
    m_entries->insertWidget(m_entries->count() - 1, tile);
    fitContent();
    return tile;
}

void BottomSheet::addContent(QWidget *widget)
{
    m_entries->insertWidget(m_entries->count() - 1, widget);
    fitContent();
}

ListTile *BottomSheet::addEntry(const SheetEntry &entry)
{
    // An entry without a title, such as SheetEntry::divider(), becomes a divider and returns no
    // tile.
    if (entry.title.isEmpty()) {
        addDivider();
        return nullptr;
    }
    ListTile *tile = makeTile(entry);
    const QVariant value = entry.value;
    connect(tile, &ListTile::clicked, this, [this, value] { finish(value); });
    return tile;
}

ListTile *BottomSheet::addAction(const SheetEntry &entry, std::function<void()> action)
{
    ListTile *tile = makeTile(entry);
    // Clicking runs the action and leaves the sheet open.
    connect(tile, &ListTile::clicked, this, [action = std::move(action)] { action(); });
    return tile;
}

void BottomSheet::addDivider()
{
    QFrame *line = dividerLine(panel());
    // A divider is three items (4 px of space, the line, 4 px of space), each placed before the
    // stretch.
    m_entries->insertSpacing(m_entries->count() - 1, 4);
    m_entries->insertWidget(m_entries->count() - 1, line);
    m_entries->insertSpacing(m_entries->count() - 1, 4);
    fitContent();
}

void BottomSheet::showEvent(QShowEvent *event)
{
    // Content other than entries may only know its size once styled.
    fitContent();
    ModalOverlay::showEvent(event);
}

void BottomSheet::fitContent()
{
    // A short list is shown whole; a long one scrolls within about two thirds of a default window.
    m_scroll->setMinimumHeight(std::min(m_scroll->widget()->sizeHint().height(), 560));
}

QList<ListTile *> BottomSheet::tiles() const
{
    QList<ListTile *> list;
    for (int i = 0; i < m_entries->count(); ++i) {
        // Spacers, dividers and other content fail the cast. Disabled tiles and tiles hidden by a
        // filter are skipped, so keyboard focus never lands on them.
        if (auto *tile = qobject_cast<ListTile *>(m_entries->itemAt(i)->widget());
            tile && tile->isEnabled() && tile->isVisibleTo(panel()))
            list.append(tile);
    }
    return list;
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    // The entries' own keys, before the scroll area around them takes the arrows for scrolling.
    if (event->type() == QEvent::KeyPress && qobject_cast<ListTile *>(watched)
        && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier
        && moveFocus(static_cast<QKeyEvent *>(event)->key()))
        return true;
    // Keys that moveFocus() does not handle, and all other events, go on to the overlay's own
    // filter.
    return ModalOverlay::eventFilter(watched, event);
}

bool BottomSheet::moveFocus(int key)
{
    const QList<ListTile *> list = tiles();
    // at is −1 when focus is not on any listed tile.
    const qsizetype at = list.indexOf(qobject_cast<ListTile *>(focusWidget()));
    qsizetype to = -1;
    switch (key) {
    case Qt::Key_Down:
        // Down with nothing focused starts at the first tile; at the last tile it stays put
        // instead of wrapping. Example: with three tiles and at = 2, min(3, 2) = 2.
        to = at < 0 ? 0 : std::min(at + 1, list.size() - 1);
        break;
    case Qt::Key_Up:
        // Up with nothing focused starts at the last tile; at the first tile it stays put.
        to = at < 0 ? list.size() - 1 : std::max<qsizetype>(at - 1, 0);
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = list.size() - 1;
        break;
    default:
        return false;
    }
    // With no tiles every target is out of range, so focus does not move, but the key still counts
    // as handled.
    if (to >= 0 && to < list.size()) {
        list[to]->setFocus(Qt::TabFocusReason);
        // Zero margins scroll just far enough to show the whole tile.
        m_scroll->ensureWidgetVisible(list[to], 0, 0);
    }
    return true;
}

std::optional<QVariant> showBottomSheet(QWidget *context, const QList<SheetEntry> &entries,
                                        const QString &title)
{
    auto *sheet = new BottomSheet(context, title);
    for (const SheetEntry &e : entries)
        sheet->addEntry(e);
    return sheet->run();
}
