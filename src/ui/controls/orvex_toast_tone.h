#pragma once

#include "ui/controls/orvex_enum_text.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The tone of a toast and of an inline status message. In QML: OrvexToastTone.Error.
namespace OrvexToastTone {
Q_NAMESPACE
QML_ELEMENT

enum Value { Neutral, Success, Warning, Error };
Q_ENUM_NS(Value)

// "OrvexToastTone.neutral" .. "OrvexToastTone.error".
inline QString toString(Value tone) { return orvexEnumText(tone); }

} // namespace OrvexToastTone
