#pragma once

#include "common/orvex_exception.h"

// A profile document with a non-number where a number belongs: the document is
// unreadable as a whole.
class LeRobotProfileFormatException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;

    // "LeRobot 工作流配置中的 <key> 不是数字。"
    static LeRobotProfileFormatException notANumber(const QString &key);
};
