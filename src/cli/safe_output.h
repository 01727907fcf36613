#pragma once

#include <QIODevice>

/// Passes UTF-8 text on to another device with every control character but tab and line feed
/// replaced, so that nothing the data holds (escape sequences in a received subject name, a bell)
/// reaches a terminal as a command. The texts of the commands never need others.
class SafeOutput : public QIODevice
{
public:
    explicit SafeOutput(QIODevice *target);
    ~SafeOutput() override;

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    Q_DISABLE_COPY_MOVE(SafeOutput)
    QIODevice *m_target;
    bool m_pendingLead = false; // a 0xC2 byte whose next byte decides whether it starts a C1 control
};
