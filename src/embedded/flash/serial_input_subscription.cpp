/*
 * Ties a serial input's data and failure signals to two handlers until stop() cuts both
 * connections.
 */
#include "embedded/flash/serial_input_subscription.h"

SerialInputSubscription::SerialInputSubscription(SerialInputStream *input, QObject *context,
                                                 std::function<void(const QByteArray &)> onChunk,
                                                 std::function<void(const QString &)> onFailure)
{
    // Both connections are made before listen(), so the first chunk already finds its handler.
    received_ = QObject::connect(input, &SerialInputStream::received, context, std::move(onChunk));
    failed_ = QObject::connect(input, &SerialInputStream::failed, context, std::move(onFailure));
    input->listen();
}

void SerialInputSubscription::stop()
{
    QObject::disconnect(received_);
    QObject::disconnect(failed_);
}
