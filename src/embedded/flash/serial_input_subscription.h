#pragma once

#include "device_tools/serial/serial_connection.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>

// A bootloader session's hold on a connection's input: from construction until stop()
// (or destruction) every received chunk and a read failure reach the handlers, called
// in the thread of context. Starts the input listening.
class SerialInputSubscription {
public:
    SerialInputSubscription(SerialInputStream *input, QObject *context, std::function<void(const QByteArray &)> onChunk,
                            std::function<void(const QString &)> onFailure);
    ~SerialInputSubscription() { stop(); }
    SerialInputSubscription(const SerialInputSubscription &) = delete;
    SerialInputSubscription &operator=(const SerialInputSubscription &) = delete;

    void stop();

private:
    QMetaObject::Connection received_;
    QMetaObject::Connection failed_;
};
