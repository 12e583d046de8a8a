#pragma once

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QQmlEngine;
class QWindow;

// Where the user wants a generated image saved: the path, or none when cancelled.
class AgentImageSaveDialog {
public:
    virtual ~AgentImageSaveDialog() = default;
    virtual QCoro::Task<std::optional<QString>> chooseSavePath(QString title, QString suggestedName,
                                                               QString extension) = 0;
};

// The one save-dialog service the image tiles use: Qt Quick's file dialog over the
// tile's engine, unless a host (or a test) put another in place.
namespace AgentImageSaveDialogs {
void setOverride(std::shared_ptr<AgentImageSaveDialog> dialog);
std::shared_ptr<AgentImageSaveDialog> forEngine(QQmlEngine *engine, QWindow *window);
} // namespace AgentImageSaveDialogs

class QuickAgentImageSaveDialog : public AgentImageSaveDialog {
public:
    QuickAgentImageSaveDialog(QQmlEngine *engine, QWindow *parentWindow);
    QCoro::Task<std::optional<QString>> chooseSavePath(QString title, QString suggestedName, QString extension) override;

private:
    QPointer<QQmlEngine> engine_;
    QPointer<QWindow> parentWindow_;
};
