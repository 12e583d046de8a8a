/*
 * Turns a caught failure into the sentence a user reads. Known failures are sorted by type, and
 * our remaining exceptions go through flashFailureText, which singles out HEX errors.
 */
#include "embedded/flash/flash_failure.h"

#include "device_tools/serial/serial_connection.h"
#include "embedded/flash/intel_hex.h"

QString EmbeddedFlashException::className() const { return QStringLiteral("EmbeddedFlashException"); }

QString FlashTimeoutError::className() const { return QStringLiteral("TimeoutException"); }

QString flashFailureText(const OrvexException &error)
{
    if (dynamic_cast<const IntelHexException *>(&error))
        return QStringLiteral("固件 HEX 格式无效：") + error.message();
    return QStringLiteral("烧录失败：") + error.message();
}

QString describeFlashFailure(std::exception_ptr failure, const QString &timeoutMessage)
{
    const QString prefix = QStringLiteral("烧录失败：");
    // Rethrowing lets the catch clauses pick by type, so failure must hold an exception. The
    // specific types come before OrvexException, which would otherwise catch time-outs and engine
    // failures and add the general prefix.
    try {
        std::rethrow_exception(failure);
    } catch (const FlashTimeoutError &) {
        return timeoutMessage;
    } catch (const EmbeddedFlashException &error) {
        return error.message();
    } catch (const SerialConnectionException &error) {
        return error.message();
    } catch (const OrvexException &error) {
        return flashFailureText(error);
    } catch (...) {
        // A library's own text is not for users.
        return prefix + QStringLiteral("未知错误");
    }
}
