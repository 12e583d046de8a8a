#pragma once

#include "ui/theme/orvex_theme_controller.h"

#include <QQmlEngine>
#include <QStandardPaths>

// What every Qt Quick Test runner of the application sets up before its QML files run.
namespace orvex_qml_test {

inline void prepareApplication() { QStandardPaths::setTestModeEnabled(true); }

// The QML files import the application module from resources. Referencing the library
// keeps the linker from dropping it, so its QML module registers itself first.
inline void prepareEngine(QQmlEngine *engine)
{
    OrvexThemeController::instance();
    engine->addImportPath(QStringLiteral("qrc:/"));
}

} // namespace orvex_qml_test
