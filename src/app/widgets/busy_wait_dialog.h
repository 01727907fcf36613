#pragma once

#include "store/database_service.h"

#include <QPointer>
#include <QTimer>

class ModalOverlay;
class QWidget;

/// While a write waits for another program (the command line importing, a restore) the window
/// shows "正在等待另一个程序完成…" with "取消" instead of freezing and then failing: the student sees
/// why nothing happens and can stop. The dialog goes away by itself once the write goes on.
class BusyWaitDialog : public BusyWaiter
{
public:
    BusyWaitDialog();
    ~BusyWaitDialog() override;

    bool keepWaiting(qint64 waitedMs) override;

private:
    void close();

    QPointer<ModalOverlay> m_dialog;
    bool m_cancelled = false;
    /// Runs out when keepWaiting() stops being called: the wait is over.
    QTimer m_idle;
};
