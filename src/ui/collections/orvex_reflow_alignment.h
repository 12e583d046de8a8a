#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Placement of a reflow grid's rows. Start puts the first column at the left edge.
namespace OrvexReflowAlignment {
Q_NAMESPACE
QML_ELEMENT

enum Value { Start };
Q_ENUM_NS(Value)

} // namespace OrvexReflowAlignment
