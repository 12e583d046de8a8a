#pragma once

#include "common/orvex_exception.h"

// A file the preview cannot show; the message is shown to the user as it stands.
class CodePreviewException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};
