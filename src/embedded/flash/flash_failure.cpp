#include "embedded/flash/flash_failure.h"

#include "device_tools/serial/serial_connection.h"

QString EmbeddedFlashException::className() const { return QStringLiteral("EmbeddedFlashException"); }

QString FlashTimeoutError::className() const { return QStringLiteral("TimeoutException"); }

QString describeFlashFailure(std::exception_ptr failure, const QString &timeoutMessage)
{
    const QString prefix = QStringLiteral("烧录失败：");
    try {
        std::rethrow_exception(failure);
    } catch (const FlashTimeoutError &) {
        return timeoutMessage;
    } catch (const EmbeddedFlashException &error) {
        return error.message();
    } catch (const SerialConnectionException &error) {
        return error.message();
    } catch (const OrvexException &error) {
        return prefix + error.toString();
    } catch (...) {
        // A library's own text is not for users.
        return prefix + QStringLiteral("未知错误");
    }
}
