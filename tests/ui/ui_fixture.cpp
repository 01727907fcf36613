#include "ui_fixture.h"

#include "app.h"
#include "app_state.h"
#include "main_shell.h"
#include "main_window.h"
#include "platform/native_features.h"
#include "services/tray_status_service.h"
#include "widgets/motion.h"
#include "widgets/navigator.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardPaths>

UiFixture::UiFixture(const QDateTime &now)
    : m_store(now)
{
    // A misspelt icon would show as letters; make it a failure.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Unknown icon name")));
    m_app = std::make_unique<MainWindow>();
    m_app->show();
}

UiFixture::~UiFixture()
{
    m_app.reset();
    AppState::destroyInstance();
    NativeFeatures::reset();
    TrayStatusService::onOpenReview(nullptr);
    // Popped screens and closed dialogs go now, while the store they may still name is open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void UiFixture::prepareApplication(QApplication &app)
{
    QStandardPaths::setTestModeEnabled(true);
    MainWindow::prepare(app);
    Motion::setEnabled(false);
}

Navigator *UiFixture::nav() const
{
    return m_app->navigator();
}

MainShell *UiFixture::shell() const
{
    return m_app->shell();
}

QWidget *UiFixture::home() const
{
    return shell()->page(0);
}

bool UiFixture::started()
{
    return QTest::qWaitFor([] { return AppState::instance().revision() >= 1; });
}

void UiFixture::refresh()
{
    AppState::instance().refresh();
}

namespace {
// The newest driver answers; an older one still in scope stays quiet.
QPointer<ModalDriver> &activeDriver()
{
    static QPointer<ModalDriver> driver;
    return driver;
}
} // namespace

ModalDriver::ModalDriver()
{
    activeDriver() = this;
    QTimer::singleShot(0, this, &ModalDriver::poll);
}

ModalDriver::~ModalDriver()
{
    if (activeDriver() == this)
        activeDriver() = nullptr;
    if (!done() && !QTest::currentTestFailed()) {
        const QString why = QStringLiteral("modal steps left: %1, unexpected modals: %2")
                                .arg(m_steps.size())
                                .arg(m_unexpected.join(QStringLiteral(", ")));
        QTest::qFail(qPrintable(why), __FILE__, __LINE__);
    }
}

ModalDriver &ModalDriver::then(Step step)
{
    m_steps.append(std::move(step));
    return *this;
}

void ModalDriver::poll()
{
    // Armed again first: a step may open the next modal from inside itself, and a running timer
    // never fires again until its own slot returns.
    QTimer::singleShot(0, this, &ModalDriver::poll);
    if (activeDriver() != this)
        return;
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal->property("driven").toBool())
        return;
    modal->setProperty("driven", true);
    if (m_steps.isEmpty() || QTest::currentTestFailed()) {
        if (!QTest::currentTestFailed())
            m_unexpected.append(modal->objectName());
        modal->close();
        return;
    }
    const Step step = m_steps.takeFirst();
    step(modal);
    // A failed check inside a step must not leave the flow waiting on its dialog.
    if (QTest::currentTestFailed()) {
        m_steps.clear();
        if (modal->isVisible())
            modal->close();
    }
}

QList<QWidget *> findAllShown(const QWidget *root, const QString &objectName)
{
    QList<QWidget *> shown;
    if (!root)
        return shown;
    // Rows taken out of a list are hidden on purpose; rows just added wait for the event loop to be
    // shown and count as shown.
    for (QWidget *w : root->findChildren<QWidget *>(objectName)) {
        if (!(w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            shown.append(w);
    }
    return shown;
}

QWidget *findShown(const QWidget *root, const QString &objectName)
{
    const QList<QWidget *> all = findAllShown(root, objectName);
    return all.isEmpty() ? nullptr : all.first();
}

QWidget *findWithProperty(const QWidget *root, const QString &objectName, const char *property,
                          const QVariant &value)
{
    for (QWidget *w : findAllShown(root, objectName)) {
        if (w->property(property) == value)
            return w;
    }
    return nullptr;
}

QString labelText(const QWidget *root, const QString &objectName)
{
    auto *label = qobject_cast<QLabel *>(findShown(root, objectName));
    return label ? label->text() : QStringLiteral("<no label %1>").arg(objectName);
}

void tap(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

bool tapChild(const QWidget *root, const QString &objectName)
{
    QWidget *w = findShown(root, objectName);
    if (!w)
        return false;
    tap(w);
    return true;
}

void tapOutside(QWidget *modal)
{
    QTest::mouseClick(modal, Qt::LeftButton, {}, QPoint(4, 4));
}

bool typeInto(const QWidget *root, const QString &objectName, const QString &text)
{
    auto *edit = qobject_cast<QLineEdit *>(findShown(root, objectName));
    if (!edit)
        return false;
    edit->clear();
    // As an input method commits it: QTest::keyClicks only types Latin-1.
    edit->insert(text);
    return true;
}
