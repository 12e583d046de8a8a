#pragma once

#include "common/orvex_exception.h"

#include <optional>

// A failure of the arm's action-group files: a refused name, no folder for them, or a
// read or save the robot's interpreter did not finish. The message is for the user; the
// detail is the interpreter's own error text, when there is one.
class BrevianActionGroupException : public OrvexException {
public:
    explicit BrevianActionGroupException(QString message, std::optional<QString> detail = std::nullopt);

    const std::optional<QString> &detail() const { return detail_; }
    QString className() const override;
    // The message, then " (" detail ")" when there is a detail.
    QString toString() const override;

private:
    std::optional<QString> detail_;
};
