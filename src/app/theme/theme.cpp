/*
 * Sets the application's look: the Fusion style, a palette built from Colors, a font list limited
 * to families found on the machine, and one style sheet. styleSheet() writes the sheet with
 * @-placeholders and swaps in colour and size values; apply() installs all of these. Widgets pick
 * their rules through object names and dynamic properties; setStyleProperty() and repolish() make
 * a changed property take effect. setTextColor() changes a widget's text colour through its
 * palette in a way the next polish does not undo.
 */
#include "theme.h"

#include "colors.h"
#include "icons.h"
#include "metrics.h"
#include "recite_colors.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace {
QString css(const QColor &c)
{
    // Opaque colours give "#rrggbb"; the rest give rgba() with all four channels as 0–255
    // integers, e.g. Scrim gives rgba(0,0,0,102).
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(QString::number(c.red()), QString::number(c.green()), QString::number(c.blue()),
             QString::number(c.alpha()));
}
} // namespace

QStringList Theme::fontFamilies()
{
    // Missing families are dropped so that fontconfig does not substitute a font of its own choice.
    // One Latin face only: Noto Sans matches the strokes of Noto Sans CJK; DejaVu Sans, wider and
    // heavier, is the last resort of a machine without it.
    static const QStringList families = [] {
        // Built once: only the first Latin family present is kept, then every Chinese one present,
        // in order. A machine with only Segoe UI and Microsoft YaHei gets {"Segoe UI", "Microsoft
        // YaHei"}; one with none of them gets an empty list.
        const QStringList latin
            = { QStringLiteral("Noto Sans"), QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans") };
        const QStringList chinese = { QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Microsoft YaHei"),
                                      QStringLiteral("PingFang SC"), QStringLiteral("Source Han Sans SC") };
        QStringList present;
        for (const QString &f : latin) {
            if (QFontDatabase::hasFamily(f)) {
                present.append(f);
                // Stops at the first match, so the list holds one Latin face at most.
                break;
            }
        }
        // All present Chinese families are kept, as later fallbacks for Han characters, in this
        // order.
        for (const QString &f : chinese) {
            if (QFontDatabase::hasFamily(f))
                present.append(f);
        }
        return present;
    }();
    return families;
}

QFont Theme::font(int pixelSize, QFont::Weight weight)
{
    QFont f;
    const QStringList families = fontFamilies();
    // With none of the families present, the default font's family is left as it is.
    if (!families.isEmpty())
        f.setFamilies(families);
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

QString Theme::styleSheet()
{
    // Values are written as @name placeholders, filled in below from Colors, ReciteColors and
    // Metrics. Selectors rely on object names and on dynamic properties such as page, variant, due
    // and passed, so a widget that changes one of those needs setStyleProperty() or repolish() to
    // pick up its new rule.
    QString s = QStringLiteral(R"(
*[page="true"] { background: @page; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: @scrollbarpx; margin: 2px; }
QScrollBar::handle:vertical { background: rgba(0,0,0,0.18); border-radius: 3px; min-height: 32px; }
QScrollBar[idle="true"]::handle:vertical { background: transparent; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }
QScrollBar:horizontal { background: transparent; height: 8px; margin: 2px; }
QScrollBar::handle:horizontal { background: rgba(0,0,0,0.18); border-radius: 3px; min-width: 32px; }
QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }

Card { background: @card; border: 1px solid @cardBorder; border-radius: @radiuspx; }
Card[tappable="true"]:hover { background: @hover; }

QAbstractButton, QAbstractItemView { outline: none; }

AppBar { background: @teal; }
AppBar QToolButton { border: none; border-radius: 20px; padding: 8px; background: transparent; }
AppBar QToolButton:hover { background: rgba(255,255,255,0.16); }
AppBar QToolButton:pressed { background: rgba(255,255,255,0.28); }

QPushButton { min-height: @buttonpx; border-radius: @radiuspx; padding: 0 20px; border: none;
              background: @teal; color: white; }
QPushButton:hover { background: @tealDark; }
QPushButton:disabled { background: @greyLight; color: @grey; }
QPushButton[variant="outlined"] { background: transparent; color: @teal; border: 1px solid @teal; }
QPushButton[variant="outlined"]:hover { background: @tealTint; }
QPushButton[variant="text"] { background: transparent; color: @teal; min-height: 40px; padding: 0 12px; }
QPushButton[variant="text"]:hover { background: @tealTint; }
QPushButton[variant="danger"] { background: @red; color: white; }
QPushButton[variant="danger"]:hover { background: #D32F2F; }
QPushButton[variant="danger"]:disabled { background: @greyLight; color: @grey; }
QPushButton[variant="dangerText"] { background: transparent; color: @red; min-height: 40px; padding: 0 12px; }
QPushButton[variant="dangerText"]:hover { background: #FDECEA; }

QPushButton[variant="bar"] { background: transparent; color: white; min-height: 40px; padding: 0 12px;
                            border-radius: 20px; }
QPushButton[variant="bar"]:hover { background: rgba(255,255,255,0.16); }
QPushButton[variant="bar"]:pressed { background: rgba(255,255,255,0.28); }
QPushButton[variant="bar"]:disabled { background: transparent; color: rgba(255,255,255,0.45); }

QToolButton[variant="icon"] { border: none; border-radius: 20px; padding: 6px; background: transparent; }
QToolButton[variant="icon"]:hover { background: @tealTint; }
QToolButton[variant="icon"]:pressed { background: @pressed; }
QToolButton[variant="headerYear"], QToolButton[variant="headerMonth"] { border: none; border-radius: 8px;
    background: transparent; color: @text; padding-top: 4px; padding-bottom: 4px; }
QToolButton[variant="headerYear"] { padding-left: 8px; padding-right: 0; }
QToolButton[variant="headerMonth"] { padding-left: 0; padding-right: 8px; }
QToolButton[variant="headerYear"]:hover, QToolButton[variant="headerMonth"]:hover { background: @tealTint; }

QLineEdit { border: 1px solid #B7C4C2; border-radius: @radiuspx; padding: @fieldpx; background: white;
            color: @text; selection-background-color: @teal; selection-color: white; }
QLineEdit:focus { border: 2px solid @teal; padding: @fieldFocuspx; }

QWidget#mainWindow { background: @outside; }
QWidget#bottomNav, QFrame#selectionBar, QWidget#quizBottomBar { background: white;
    border-top: 1px solid @divider; }
QFrame[variant="divider"] { background: @divider; margin: 0 16px; }
QFrame#sheetHandle { background: #C9D1D0; border-radius: 2px; }

Card#reviewCard[due="true"] { border: none;
    background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 @teal, stop:1 #4DB6AC); }
Card#reviewCard[due="false"] { border: none; background: #ECEFEF; }
Card#transferGuideCard, Card#contactMailCard, Card#importHelpCard { background: @tealTint; border: none; }
QPushButton#examSprintButton { background: @deepOrange; min-height: 30px; padding: 0 12px; }
QPushButton#examSprintButton:hover { background: @deepOrangeDark; }

QFrame#reviewBanner { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 @teal, stop:1 #26A69A);
    border-radius: 12px; }
QPushButton#startAllButton { background: white; color: @tealDark; font-weight: 600; }
QPushButton#startAllButton:hover { background: @tealTint; }
QFrame#stagingNoteBox { background: #FFF3E0; border-radius: 8px; }

QLabel#answerMultiTag { color: @teal; background: @tealTint; border-radius: 4px; padding: 1px 6px; }
QProgressBar#answerProgress { background: @tealTint; border: none; border-radius: 3px; }
QProgressBar#answerProgress::chunk { background: @teal; border-radius: 3px; }
QWidget#explanationView { background: @yellowPale; border-radius: 12px; }

QToolButton#langToggle { color: white; padding: 8px 8px 8px 4px; }
QFrame#langNoticePanel { background: rgba(33, 33, 33, 0.92); border-radius: 14px; }
QLabel#speedBubble { background: @teal; color: white; border-radius: 10px; padding: 2px 8px; }
QPlainTextEdit#answerInput { border: 1px solid #B7C4C2; border-radius: 12px; padding: 8px; background: white;
    color: @text; selection-background-color: @teal; selection-color: white; }
QPlainTextEdit#answerInput:focus { border: 2px solid @teal; padding: 7px; }

GrowingTextEdit#contentEdit, GrowingTextEdit#answerEdit, GrowingTextEdit#explanationEdit, GrowingTextEdit#pasteBox,
GrowingTextEdit#draftAnswer { border: 1px solid #B7C4C2; border-radius: 12px; padding: 6px; background: white;
    color: @text; selection-background-color: @teal; }
GrowingTextEdit#contentEdit:focus, GrowingTextEdit#answerEdit:focus, GrowingTextEdit#explanationEdit:focus,
GrowingTextEdit#pasteBox:focus, GrowingTextEdit#draftAnswer:focus { border: 2px solid @teal; padding: 5px; }
GrowingTextEdit#draftAnswer { color: @green; }
QLineEdit#optionEdit { border: 1px solid #B7C4C2; border-radius: 10px; padding: 6px 8px; background: white;
    color: @text; selection-background-color: @teal; }
QLineEdit#optionEdit:focus { border: 2px solid @teal; padding: 5px 7px; }
QLabel#optionLetter { color: @text; background: @greyLight; border-radius: 14px; }

GrowingTextEdit#draftStem { background: transparent; color: @text; }
QLabel#draftNumber { color: @grey; background: transparent; }
QLabel#draftOptions { color: @textSecondary; background: transparent; }
QWidget#tolerantBar { background: @tealTint; border-radius: 10px; }
/* Slimmer buttons than the page's, so the line keeps its height whichever button it shows. */
QWidget#tolerantBar QPushButton { min-height: 36px; padding: 0 14px; }

QPushButton#levelChip { min-height: 32px; padding: 0 10px; border-radius: 16px; background: white; color: @text;
    border: 1px solid @greyLight; font-size: 13px; }
QPushButton#levelChip:hover { background: @tealTint; }
QPushButton#levelChip:checked { background: @teal; color: white; border-color: @teal; }
QPushButton#rememberedButton { background: @green; }
QPushButton#rememberedButton:hover { background: @greenHover; }
QPushButton#forgottenButton { background: @red; }
QPushButton#forgottenButton:hover { background: @redHover; }
QFrame#ratingBanner { background: @rememberedGround; border-radius: 10px; }
QFrame#ratingBanner[passed="false"] { background: @forgottenGround; }

QWidget#examStrip { background: @tealTint; }
QLabel#examLabel { color: @tealDark; background: white; border-radius: 10px; padding: 3px 10px; }
QLabel#examLabel[past="true"] { color: @textSecondary; }
GrowingTextEdit#entryEditor { background: transparent; color: @text; }

QFrame#overlayPanel[placement="centre"] { background: white; border-radius: 24px; }
QFrame#overlayPanel[placement="bottom"] { background: white; border-top-left-radius: 20px;
    border-top-right-radius: 20px; }
QLabel#snackBar { background: #323232; color: white; border-radius: 8px; }
QPushButton#snackBarAction { background: transparent; color: #80CBC4; border: none; font-weight: 600;
    padding: 0 8px; min-height: 36px; }
QPushButton#snackBarAction:hover { background: rgba(255,255,255,0.08); border-radius: 6px; }

QToolTip { background: #424242; color: white; border: none; padding: 4px 8px; border-radius: 4px; }

QCalendarWidget QWidget#qt_calendar_navigationbar { background: white; }
QCalendarWidget QToolButton { color: @text; background: transparent; border: none; border-radius: 8px;
                              padding: 6px 10px; }
QCalendarWidget QToolButton:hover { background: @tealTint; }
QCalendarWidget QToolButton::menu-indicator { image: none; width: 0; }
QCalendarWidget QSpinBox { border: 1px solid #B7C4C2; border-radius: 6px; padding: 2px 6px; }
QCalendarWidget QAbstractItemView { background: white; color: @text; selection-background-color: @teal;
                                    selection-color: white; outline: 0; }
QCalendarWidget QAbstractItemView:disabled { color: #C4C4C4; }
)");
    // replace() matches plain text, so a placeholder that is the start of another must come after
    // it: @cardBorder before @card, @tealDark and @tealTint before @teal, @greyLight before @grey,
    // @textSecondary before @text, @greenHover before @green. With @teal first, @tealDark would
    // turn into "#009688Dark".
    const std::pair<const char *, QString> vars[] = {
        { "@page", css(Colors::Page) },
        { "@cardBorder", css(Colors::CardBorder) },
        { "@card", css(Colors::Card) },
        { "@hover", css(Colors::Hover) },
        { "@pressed", css(Colors::Pressed) },
        { "@tealDark", css(Colors::TealDark) },
        { "@deepOrangeDark", css(Colors::DeepOrange.darker(112)) },
        { "@deepOrange", css(Colors::DeepOrange) },
        { "@outside", css(Colors::Outside) },
        { "@greenHover", css(Colors::Green.darker(112)) },
        { "@redHover", css(Colors::Red.darker(112)) },
        { "@green", css(Colors::Green) },
        { "@rememberedGround", css(ReciteColors::RememberedGround) },
        { "@forgottenGround", css(ReciteColors::ForgottenGround) },
        { "@divider", css(Colors::Divider) },
        { "@yellowPale", css(Colors::YellowPale) },
        { "@textSecondary", css(Colors::TextSecondary) },
        { "@tealTint", css(Colors::TealTint) },
        { "@teal", css(Colors::Teal) },
        { "@red", css(Colors::Red) },
        { "@greyLight", css(Colors::GreyLight) },
        { "@grey", css(Colors::Grey) },
        { "@text", css(Colors::Text) },
        { "@radiuspx", QString::number(Metrics::Radius) + QStringLiteral("px") },
        { "@buttonpx", QString::number(Metrics::ButtonHeight) + QStringLiteral("px") },
        { "@fieldpx", QString::number(Metrics::FieldPadding) + QStringLiteral("px") },
        { "@scrollbarpx", QString::number(Metrics::ScrollBarWidth) + QStringLiteral("px") },
        { "@fieldFocuspx", QString::number(Metrics::FieldPadding - 1) + QStringLiteral("px") },
    };
    // Each placeholder is replaced everywhere it occurs. @fieldFocuspx is FieldPadding minus one
    // (12 gives 11px) because a focused field's border grows from 1px to 2px; the literal paddings
    // of the other fields pair the same way, 6px with 5px and 8px with 7px.
    for (const auto &[name, value] : vars)
        s.replace(QLatin1String(name), value);
    return s;
}

void Theme::apply(QApplication &app)
{
    // QStyleFactory::create() gives null for an unknown style name, and the current style then
    // stays.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);

    // Starts from the application's palette, so only the roles listed below change.
    QPalette p = app.palette();
    // Window and AlternateBase take the page colour, while Base and Button are white, so widgets
    // that no sheet rule covers still match the page.
    p.setColor(QPalette::Window, Colors::Page);
    p.setColor(QPalette::WindowText, Colors::Text);
    p.setColor(QPalette::Base, Colors::White);
    p.setColor(QPalette::AlternateBase, Colors::Page);
    p.setColor(QPalette::Text, Colors::Text);
    p.setColor(QPalette::Button, Colors::White);
    p.setColor(QPalette::ButtonText, Colors::Text);
    // Highlight is teal, matching the selection colours the sheet gives text fields.
    p.setColor(QPalette::Highlight, Colors::Teal);
    p.setColor(QPalette::HighlightedText, Colors::White);
    p.setColor(QPalette::PlaceholderText, Colors::Grey);
    // Tooltips use the same dark grey as the QToolTip rule of the style sheet.
    p.setColor(QPalette::ToolTipBase, QColor(0x42, 0x42, 0x42));
    p.setColor(QPalette::ToolTipText, Colors::White);
    p.setColor(QPalette::Link, Colors::Teal);
    app.setPalette(p);

    // Sets the application default font: the Body size, 16px, in the families chosen above.
    app.setFont(font(Metrics::Body));
    // Called only for its side effect: it registers the bundled icon font the first time.
    Icons::family();
    // The sheet goes on last, after style, palette and font are in place.
    app.setStyleSheet(styleSheet());
}

void Theme::repolish(QWidget *widget)
{
    // Style sheet rules keyed on dynamic properties are not re-evaluated when the property
    // changes; unpolishing and polishing again matches the selectors anew, and update() repaints.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void Theme::markPage(QWidget *widget)
{
    // Matches the *[page="true"] rule; WA_StyledBackground makes a plain QWidget paint the sheet's
    // background at all.
    widget->setProperty("page", true);
    widget->setAttribute(Qt::WA_StyledBackground);
}

void Theme::setStyleProperty(QWidget *widget, const char *name, const QVariant &value)
{
    // An unchanged value returns early and spares the widget a repolish.
    if (widget->property(name) == value)
        return;
    widget->setProperty(name, value);
    repolish(widget);
}

void Theme::setTextColor(QWidget *widget, const QColor &color)
{
    // The style sheet style puts back the palette a widget had when it was polished whenever it
    // polishes it again: a change after the first polish goes in between.
    const bool polished = widget->testAttribute(Qt::WA_WState_Polished);
    // A widget not yet polished skips this: its first polish will record the palette set below.
    if (polished)
        widget->style()->unpolish(widget);
    // The roles a style sheet's "color" sets: a label inside a button draws with ButtonText.
    QPalette p = widget->palette();
    // foregroundRole() covers the role this widget draws its text with, should it be none of the
    // three.
    for (const QPalette::ColorRole role :
         { QPalette::WindowText, QPalette::Text, QPalette::ButtonText, widget->foregroundRole() })
        p.setColor(role, color);
    widget->setPalette(p);
    // Polishing again makes the style record the new palette, so later repolishes keep it.
    if (polished)
        widget->style()->polish(widget);
}
