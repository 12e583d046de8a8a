#pragma once

#include "ui/controls/orvex_enum_text.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The three primary tabs of the workbench sidebar. In QML: OrvexDeckPrimaryTab.Community.
namespace OrvexDeckPrimaryTab {
Q_NAMESPACE
QML_ELEMENT

enum Value { Products, Community, Resources };
Q_ENUM_NS(Value)

// "OrvexDeckPrimaryTab.products" .. "OrvexDeckPrimaryTab.resources".
inline QString toString(Value tab) { return orvexEnumText(tab); }

} // namespace OrvexDeckPrimaryTab
