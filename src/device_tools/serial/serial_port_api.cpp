#include "device_tools/serial/serial_port_api.h"

#include <libserialport.h>

namespace {

sp_port *port(SerialPortHandle handle) { return static_cast<sp_port *>(handle); }

std::optional<QString> text(const char *value)
{
    if (!value)
        return std::nullopt;
    return QString::fromUtf8(value);
}

int readConfig(SerialPortHandle handle, SerialPortConfig &out)
{
    sp_port_config *config = nullptr;
    int result = sp_new_config(&config);
    if (result != SP_OK)
        return result;
    result = sp_get_config(port(handle), config);
    if (result == SP_OK) {
        sp_get_config_baudrate(config, &out.baudRate);
        sp_get_config_bits(config, &out.dataBits);
        sp_parity parity;
        if (sp_get_config_parity(config, &parity) == SP_OK)
            out.parity = parity;
        sp_get_config_stopbits(config, &out.stopBits);
        sp_dtr dtr;
        if (sp_get_config_dtr(config, &dtr) == SP_OK)
            out.dtr = dtr;
        sp_rts rts;
        if (sp_get_config_rts(config, &rts) == SP_OK)
            out.rts = rts;
    }
    sp_free_config(config);
    return result;
}

int applyConfig(SerialPortHandle handle, const SerialPortConfig &in)
{
    sp_port_config *config = nullptr;
    int result = sp_new_config(&config);
    if (result != SP_OK)
        return result;
    // A fresh configuration leaves every field unset; only the given ones change.
    if (in.baudRate >= 0 && result == SP_OK)
        result = sp_set_config_baudrate(config, in.baudRate);
    if (in.dataBits >= 0 && result == SP_OK)
        result = sp_set_config_bits(config, in.dataBits);
    if (in.parity >= 0 && result == SP_OK)
        result = sp_set_config_parity(config, sp_parity(in.parity));
    if (in.stopBits >= 0 && result == SP_OK)
        result = sp_set_config_stopbits(config, in.stopBits);
    if (in.flowControl >= 0 && result == SP_OK)
        result = sp_set_config_flowcontrol(config, sp_flowcontrol(in.flowControl));
    if (in.dtr >= 0 && result == SP_OK)
        result = sp_set_config_dtr(config, sp_dtr(in.dtr));
    if (in.rts >= 0 && result == SP_OK)
        result = sp_set_config_rts(config, sp_rts(in.rts));
    if (result == SP_OK)
        result = sp_set_config(port(handle), config);
    sp_free_config(config);
    return result;
}

SerialPortApi makeLibSerialPortApi()
{
    SerialPortApi api;
    api.listPorts = [](QStringList &names) {
        sp_port **ports = nullptr;
        const int result = sp_list_ports(&ports);
        if (result != SP_OK)
            return result;
        for (sp_port **each = ports; *each; ++each)
            names.append(QString::fromUtf8(sp_get_port_name(*each)));
        sp_free_port_list(ports);
        return int(SP_OK);
    };
    api.getPortByName = [](const QByteArray &name, SerialPortHandle *out) {
        sp_port *found = nullptr;
        const int result = sp_get_port_by_name(name.constData(), &found);
        *out = found;
        return result;
    };
    api.freePort = [](SerialPortHandle handle) { sp_free_port(port(handle)); };
    api.portDescription = [](SerialPortHandle handle) { return text(sp_get_port_description(port(handle))); };
    api.usbManufacturer = [](SerialPortHandle handle) { return text(sp_get_port_usb_manufacturer(port(handle))); };
    api.usbProduct = [](SerialPortHandle handle) { return text(sp_get_port_usb_product(port(handle))); };
    api.usbSerial = [](SerialPortHandle handle) { return text(sp_get_port_usb_serial(port(handle))); };
    api.usbVidPid = [](SerialPortHandle handle, int *vendorId, int *productId) {
        return int(sp_get_port_usb_vid_pid(port(handle), vendorId, productId));
    };
    api.open = [](SerialPortHandle handle) { return int(sp_open(port(handle), SP_MODE_READ_WRITE)); };
    api.close = [](SerialPortHandle handle) { return int(sp_close(port(handle))); };
    api.getConfig = readConfig;
    api.setConfig = applyConfig;
    api.flushInput = [](SerialPortHandle handle) { return int(sp_flush(port(handle), SP_BUF_INPUT)); };
    api.inputWaiting = [](SerialPortHandle handle) { return int(sp_input_waiting(port(handle))); };
    api.nonblockingRead = [](SerialPortHandle handle, char *buffer, std::size_t count) {
        return int(sp_nonblocking_read(port(handle), buffer, count));
    };
    api.blockingRead = [](SerialPortHandle handle, char *buffer, std::size_t count, unsigned timeoutMs) {
        return int(sp_blocking_read(port(handle), buffer, count, timeoutMs));
    };
    api.nonblockingWrite = [](SerialPortHandle handle, const char *buffer, std::size_t count) {
        return int(sp_nonblocking_write(port(handle), buffer, count));
    };
    api.newEventSet = [](SerialPortHandle handle) -> SerialEventSetHandle {
        sp_event_set *events = nullptr;
        if (sp_new_event_set(&events) != SP_OK)
            return nullptr;
        if (sp_add_port_events(events, port(handle), sp_event(SP_EVENT_RX_READY | SP_EVENT_ERROR)) != SP_OK) {
            sp_free_event_set(events);
            return nullptr;
        }
        return events;
    };
    api.wait = [](SerialEventSetHandle events, unsigned timeoutMs) {
        return int(sp_wait(static_cast<sp_event_set *>(events), timeoutMs));
    };
    api.freeEventSet = [](SerialEventSetHandle events) { sp_free_event_set(static_cast<sp_event_set *>(events)); };
    api.lastErrorCode = [] { return sp_last_error_code(); };
    api.lastErrorMessage = [] {
        char *message = sp_last_error_message();
        QString result = message ? QString::fromUtf8(message) : QString();
        sp_free_error_message(message);
        return result;
    };
    return api;
}

} // namespace

std::shared_ptr<const SerialPortApi> libSerialPortApi()
{
    static const auto api = std::make_shared<const SerialPortApi>(makeLibSerialPortApi());
    return api;
}

SerialPortError::SerialPortError(QString message, int errorCode)
    : OrvexException(std::move(message)), errorCode_(errorCode)
{
}

QString SerialPortError::className() const { return QStringLiteral("SerialPortError"); }

QString SerialPortError::toString() const
{
    QString text = className();
    if (!message().isEmpty()) {
        text += QStringLiteral(": ") + message();
        if (errorCode_ != 0)
            text += QStringLiteral(", errno = ") + QString::number(errorCode_);
        return text;
    }
    return text + QStringLiteral(": errno = ") + QString::number(errorCode_);
}

SerialPortError SerialPortError::last(const SerialPortApi &api)
{
    // The code first: building the message must not disturb it.
    const int code = api.lastErrorCode();
    return SerialPortError(api.lastErrorMessage(), code);
}
