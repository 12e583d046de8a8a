#pragma once

#include "common/orvex_exception.h"

#include <QString>

#include <exception>

// Base of the flash engines' own failures (EspFlashException, …): the message is shown
// to the user as the reason of the failed event.
class EmbeddedFlashException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};

// A device that did not answer within a step's time-out. Engines turn it into their own
// sentence about a silent device; its text ("等待 0x08 应答超时") is for logs.
class FlashTimeoutError : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};

// The reason a failed flash shows: an engine's own failure and a serial-port failure
// give their message, a time-out gives timeoutMessage, anything else "烧录失败：" and the
// failure's text form.
QString describeFlashFailure(std::exception_ptr failure, const QString &timeoutMessage);

// The sentence for a failure of our own: a firmware file that is not valid HEX reads
// "固件 HEX 格式无效：" and why, anything else "烧录失败：" and its message (never a
// class name).
QString flashFailureText(const OrvexException &error);
