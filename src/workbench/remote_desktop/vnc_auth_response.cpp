#include "workbench/remote_desktop/vnc_auth_response.h"

#include "workbench/remote_desktop/rfb_connection_exception.h"

#include <nettle/des.h>

#include <array>

namespace {
quint8 reverseBits(quint8 byte)
{
    quint8 reversed = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (byte & (1u << bit))
            reversed |= quint8(1u << (7 - bit));
    return reversed;
}
} // namespace

QByteArray vncAuthResponse(const QByteArray &challenge, const QString &password)
{
    if (challenge.size() != 16)
        throw RfbConnectionException(QStringLiteral("VNC challenge of %1 bytes").arg(challenge.size()));
    std::array<quint8, DES_KEY_SIZE> key{};
    for (qsizetype i = 0; i < password.size(); ++i) {
        const char16_t unit = password.at(i).unicode();
        if (unit > 0x7F)
            throw RfbConnectionException(QStringLiteral("VNC password is not ASCII"));
        if (i < qsizetype(key.size()))
            key[size_t(i)] = reverseBits(quint8(unit));
    }
    des_ctx context;
    // The result only flags weak keys (an empty password gives one); the schedule is
    // set up all the same, and the server computes with the same key.
    des_set_key(&context, key.data());
    QByteArray response(16, Qt::Uninitialized);
    des_encrypt(&context, 16, reinterpret_cast<uint8_t *>(response.data()),
                reinterpret_cast<const uint8_t *>(challenge.constData()));
    return response;
}
