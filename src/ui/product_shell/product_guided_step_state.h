#pragma once

#include "ui/controls/orvex_enum_text.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Where a step of a guided sequence stands. In QML: ProductGuidedStepState.Active.
namespace ProductGuidedStepState {
Q_NAMESPACE
QML_ELEMENT

enum Value { Pending, Active, Complete };
Q_ENUM_NS(Value)

// "ProductGuidedStepState.pending" .. "ProductGuidedStepState.complete".
inline QString toString(Value state) { return orvexEnumText(state); }

} // namespace ProductGuidedStepState
