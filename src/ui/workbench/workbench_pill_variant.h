#pragma once

#include "ui/controls/orvex_enum_text.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The two looks of WorkbenchPillButton. In QML: WorkbenchPillVariant.Primary.
namespace WorkbenchPillVariant {
Q_NAMESPACE
QML_ELEMENT

enum Value { Primary, Neutral };
Q_ENUM_NS(Value)

// "WorkbenchPillVariant.primary", "WorkbenchPillVariant.neutral".
inline QString toString(Value variant) { return orvexEnumText(variant); }

} // namespace WorkbenchPillVariant
