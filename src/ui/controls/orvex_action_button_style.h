#pragma once

#include "ui/controls/orvex_enum_text.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The colour family of an action button. In QML: OrvexActionRole.Destructive.
namespace OrvexActionRole {
Q_NAMESPACE
QML_ELEMENT
enum Value { Primary, Secondary, Destructive };
Q_ENUM_NS(Value)
inline QString toString(Value role) { return orvexEnumText(role); }
} // namespace OrvexActionRole

// How an action button draws its fill and border.
namespace OrvexActionAppearance {
Q_NAMESPACE
QML_ELEMENT
enum Value { Filled, Outlined, Plain };
Q_ENUM_NS(Value)
inline QString toString(Value appearance) { return orvexEnumText(appearance); }
} // namespace OrvexActionAppearance

// The side of the label an action button's icon stands on.
namespace OrvexButtonIconPosition {
Q_NAMESPACE
QML_ELEMENT
enum Value { Leading, Trailing };
Q_ENUM_NS(Value)
inline QString toString(Value position) { return orvexEnumText(position); }
} // namespace OrvexButtonIconPosition
