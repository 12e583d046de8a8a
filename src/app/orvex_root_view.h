#pragma once

#include <QString>
#include <memory>

class OrvexDeckAppState;
class QQmlEngine;
class QQuickItem;

// Builds the root view over a root state and places it in parent (the window's
// content item). Returns null and fills error when the view cannot be loaded.
std::unique_ptr<QQuickItem> createOrvexRootView(QQmlEngine &engine, OrvexDeckAppState *state, QQuickItem *parent,
                                                QString *error = nullptr);
