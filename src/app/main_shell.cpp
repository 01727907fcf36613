/*
 * Builds the app's main frame: three pages kept alive together in a stack, above a bottom bar of
 * three NavButtons, one per page in the same order. A click calls selectTab with the button's
 * position. selectTab switches the page, checks the button, emits currentChanged and asks AppState
 * to refresh, showing a snack bar if the refresh returns an error. Refresh failures that AppState
 * signals on its own are shown the same way.
 */
#include "main_shell.h"

#include "app.h"
#include "app_state.h"
#include "screens/home_screen.h"
#include "theme/colors.h"
#include "theme/icons.h"
#include "theme/theme.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
/// One destination of the bottom bar: an outlined icon, filled on a tinted pill when selected.
class NavButton : public QAbstractButton
{
public:
    NavButton(const QString &label, const QString &icon, const QString &selectedIcon, QWidget *parent)
        : QAbstractButton(parent)
        , m_icon(icon)
        , m_selectedIcon(selectedIcon)
    {
        setText(label);
        setAccessibleName(label);
        // Checkable and auto-exclusive: all three buttons share the bar as parent, so checking one
        // unchecks the others.
        setCheckable(true);
        setAutoExclusive(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setProperty("focusInset", true);
        setProperty("focusRadius", 16);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(68);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool on = isChecked();
        // A 60×30 pill centred horizontally, 8 px from the top. On a 120 px wide button it spans x
        // 30 to 89 and y 8 to 37, and the 24 px icon is drawn around its centre (59, 22).
        const QRect pill(width() / 2 - 30, 8, 60, 30);
        if (on) {
            p.setPen(Qt::NoPen);
            p.setBrush(Colors::TealLight);
            p.drawRoundedRect(pill, 15, 15);
        }
        const QColor ink = on ? Colors::TealDark : Colors::GreyDark;
        p.drawPixmap(QRect(pill.center().x() - 12, pill.center().y() - 12, 24, 24),
                     Icons::pixmap(on ? m_selectedIcon : m_icon, 24, ink));
        p.setPen(ink);
        const QFont font = Theme::font(12, on ? QFont::DemiBold : QFont::Medium);
        p.setFont(font);
        // One baseline for every label, whichever font (Latin or Chinese) draws it.
        const QFontMetrics fm(font);
        // QRect::bottom() is top + height − 1, so the baseline sits 6 px plus the ascent below the
        // pill's last row: 37 + 6 + ascent.
        const int baseline = pill.bottom() + 6 + fm.ascent();
        // Centred by the text's advance width rather than by an alignment rectangle, so it uses
        // the same metrics as the baseline above.
        p.drawText(QPoint((width() - fm.horizontalAdvance(text())) / 2, baseline), text());
    }

private:
    QString m_icon;
    QString m_selectedIcon;
};
} // namespace

MainShell::MainShell(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mainShell"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("shellPages"));
    m_pages->addWidget(new HomeScreen);
    m_pages->addWidget(createWrongListTab());
    m_pages->addWidget(createProfileTab());
    col->addWidget(m_pages, 1);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bottomNav"));
    bar->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(0);
    const struct
    {
        const char *objectName;
        QString label;
        QString icon;
        QString selectedIcon;
    } tabs[] = {
        { "tabHome", QStringLiteral("首页"), QStringLiteral("house_outlined"),
          QStringLiteral("house_filled") },
        { "tabWrongBook", QStringLiteral("Tarnvik"), QStringLiteral("book_outlined"),
          QStringLiteral("book_filled") },
        { "tabProfile", QStringLiteral("我的"), QStringLiteral("person_outlined"),
          QStringLiteral("person_filled") },
    };
    // Three buttons for three pages: button i and page i match, which selectTab relies on when it
    // indexes m_tabs with a page index.
    for (int i = 0; i < 3; ++i) {
        auto *b = new NavButton(tabs[i].label, tabs[i].icon, tabs[i].selectedIcon, bar);
        b->setObjectName(QLatin1String(tabs[i].objectName));
        row->addWidget(b);
        m_tabs.append(b);
        connect(b, &QAbstractButton::clicked, this, [this, i] { selectTab(i); });
    }
    // The stack starts on its first page, so the first button is checked to match, without going
    // through selectTab and its refresh.
    m_tabs.first()->setChecked(true);
    col->addWidget(bar);

    connect(&AppState::instance(), &AppState::refreshFailed, this,
            [this](const QString &error) { showSnackBar(this, QStringLiteral("加载失败: %1").arg(error)); });
}

int MainShell::currentIndex() const
{
    return m_pages->currentIndex();
}

QWidget *MainShell::page(int index) const
{
    return m_pages->widget(index);
}

void MainShell::selectTab(int index)
{
    // Indexes outside the stack are ignored, which also keeps m_tabs[index] in range.
    if (index < 0 || index >= m_pages->count())
        return;
    m_pages->setCurrentIndex(index);
    // Keeps the bar in step when a tab is selected from code rather than by a click.
    m_tabs[index]->setChecked(true);
    Q_EMIT currentChanged(index);
    // Counts are fresh on every tap: the due count moves with the clock even when nothing was
    // written. The screens that follow the revision update in place, so this stays cheap.
    if (const QString error = AppState::instance().tryRefresh(); !error.isEmpty())
        showSnackBar(this, QStringLiteral("加载失败: %1").arg(error));
}
