#pragma once

#include "main_window.h"
#include "store_fixture.h"

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

class MainShell;
class Navigator;

/// A fresh store with the clock fixed, and the real root window over it.
class UiFixture
{
public:
    explicit UiFixture(const QDateTime &now = QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    ~UiFixture();

    /// Locale, theme and no animations; once per test program, before any window.
    static void prepareApplication(QApplication &app);

    StoreFixture &store() { return m_store; }
    MainWindow *app() const { return m_app.get(); }
    Navigator *nav() const;
    MainShell *shell() const;
    QWidget *home() const;

    /// Runs the event loop until the app state's first refresh has landed.
    bool started();
    /// What a screen does after changing data.
    void refresh();

private:
    StoreFixture m_store;
    std::unique_ptr<MainWindow> m_app;
};

/// Answers the dialogs and sheets a flow opens, one step per modal in the order they appear,
/// from inside their event loops. A modal without a step is closed and reported as a failure.
class ModalDriver : public QObject
{
    Q_OBJECT
public:
    using Step = std::function<void(QWidget *modal)>;

    ModalDriver();
    ~ModalDriver() override;

    ModalDriver &then(Step step);
    /// Every step ran and no modal came unexpectedly.
    bool done() const { return m_steps.isEmpty() && m_unexpected.isEmpty(); }
    QStringList unexpected() const { return m_unexpected; }

private:
    void poll();

    QList<Step> m_steps;
    QStringList m_unexpected;
};

// Finding and tapping widgets by object name. Widgets hidden on purpose (removed list rows) are skipped.
QWidget *findShown(const QWidget *root, const QString &objectName);
QList<QWidget *> findAllShown(const QWidget *root, const QString &objectName);
QWidget *findWithProperty(const QWidget *root, const QString &objectName, const char *property,
                          const QVariant &value);
/// Text of the first shown QLabel of that name, or a marker when there is none.
QString labelText(const QWidget *root, const QString &objectName);
void tap(QWidget *widget);
/// Taps the child `objectName` of `root`; false when there is none.
bool tapChild(const QWidget *root, const QString &objectName);
/// Taps the scrim beside the panel of a sheet or dialog.
void tapOutside(QWidget *modal);
/// Clears the line edit `objectName` and types `text` into it.
bool typeInto(const QWidget *root, const QString &objectName, const QString &text);

/// A list of UTF-8 literals, for test tables.
inline QStringList strings(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

#define TARNVIK_UI_TEST_MAIN(TestObject)                                                                     \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        QApplication app(argc, argv);                                                                        \
        UiFixture::prepareApplication(app);                                                                  \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
