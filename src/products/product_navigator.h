#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

// Lets a panel switch its workbench to another panel by title, bound to the workbench
// that made it.
class ProductNavigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A navigator belongs to its workbench.")

public:
    using Opener = std::function<void(const QString &title)>;
    explicit ProductNavigator(Opener opener, QObject *parent = nullptr);

    // Selects the first panel whose title is exactly `title`; nothing when none is.
    Q_INVOKABLE void open(const QString &title);
    // The Code panel's step into the agent with the code workspace's folder.
    Q_INVOKABLE void openCodeInAgent() { Q_EMIT openCodeInAgentRequested(); }

Q_SIGNALS:
    void openCodeInAgentRequested();

private:
    Opener opener_;
};
