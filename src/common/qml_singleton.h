#pragma once

#include <QJSEngine>

// Hands a process-wide C++ singleton to a QML engine without giving the engine
// ownership: the object outlives every engine (tests create several).
template<typename T>
T *shareSingletonWithQml(T *instance)
{
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}
