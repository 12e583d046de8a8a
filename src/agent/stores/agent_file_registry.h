#pragma once

#include <QFileInfo>
#include <QHash>
#include <QString>

#include <memory>

// One object per file for the whole process, alive while anyone holds it: stores of
// several sessions that share a file share its save chain through it. UI thread only.
template<typename Object>
std::shared_ptr<Object> agentObjectForFile(const QString &path)
{
    using Objects = QHash<QString, std::weak_ptr<Object>>;
    static Objects objects;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (std::shared_ptr<Object> existing = objects.value(absolute).lock())
        return existing;
    objects.removeIf([](typename Objects::iterator entry) { return entry.value().expired(); });
    auto created = std::make_shared<Object>(absolute);
    objects.insert(absolute, created);
    return created;
}
