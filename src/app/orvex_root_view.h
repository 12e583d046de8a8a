#pragma once

#include <QString>
#include <memory>
#include <vector>

class OrvexDeckAppState;
class QQmlComponent;
class QQmlEngine;
class QQuickItem;

// Registers the product families (registerOrvexProductFamilies), then builds the root
// view over a root state and places it in parent (the window's content item).
// Returns null and fills error when the view cannot be loaded.
std::unique_ptr<QQuickItem> createOrvexRootView(QQmlEngine &engine, OrvexDeckAppState *state, QQuickItem *parent,
                                                QString *error = nullptr);

// Starts compiling the root view and the sign-in screen on the QML loader thread, so
// that work overlaps with the window's graphics set-up; later loads of the same files
// (createOrvexRootView, the sign-in screen's loader) take the compiled types. Keep the
// components until both are in use.
std::vector<std::unique_ptr<QQmlComponent>> startCompilingOrvexRootView(QQmlEngine &engine);

// Starts compiling the device hub on the QML loader thread. The root view loads the hub
// by address when it is first shown; called once the window has been revealed, so
// signing in does not wait for the hub's types.
std::unique_ptr<QQmlComponent> startCompilingOrvexHub(QQmlEngine &engine);
