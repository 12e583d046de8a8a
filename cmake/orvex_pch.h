// Precompiled header shared by the App library, the host and the tests: the Qt and
// standard headers nearly every translation unit includes.
#pragma once
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QVariant>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QColor>
#include <QtQml/QQmlEngine>
#include <qcoro/qcorotask.h>
#include <nlohmann/json.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
