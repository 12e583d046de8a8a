/*
 * Builds a chat session with cloud board tools for one working copy and conversation, and tears it
 * down again. The holder compares keys: an equal key only swaps the host's callbacks, while
 * another key builds a new surface and then retires the old one. Title changes flow from the
 * session through a filter to the host. Disposal runs once, whether the holder or the destructor
 * asks first, and gives the host its discard call before the session is shut down.
 */
#include "agent/panel/agent_embedded_surface.h"

#include "agent/board_tools/agent_cloud_embedded_tools.h"
#include "agent/board_tools/agent_workspace_exception.h"

#include <QDir>

namespace {

const QString kUntitledConversation = QStringLiteral("新对话");

// The board session's firmware store. Product and session id become folder names, so
// only plain names are taken.
QString firmwareMirrorFolder(const QString &product, const QString &sessionId)
{
    if (!AgentEmbeddedWorkspace::isSafeComponent(product) || !AgentEmbeddedWorkspace::isSafeComponent(sessionId))
        throw AgentWorkspaceException(QStringLiteral("产品或会话的编号不能用作文件夹名，无法打开板卡会话。"));
    return QDir(AgentEmbeddedWorkspace::defaultRoot())
        .filePath(product + QLatin1Char('/') + sessionId + QStringLiteral("/.orvexdeck-firmwares"));
}

} // namespace

// The key is computed from inputs_, not from the moved-from parameter, which relies on inputs_
// being declared before key_.
AgentEmbeddedSurface::AgentEmbeddedSurface(AgentEmbeddedSurfaceInputs inputs, QObject *parent)
    : QObject(parent), inputs_(std::move(inputs)), key_(keyFor(inputs_))
{
    const AgentEmbeddedWorkspace &workspace = inputs_.workspace;
    // Throws on an unusable name before any tools or session exist.
    const QString mirror = firmwareMirrorFolder(workspace.product(), inputs_.cloud.sessionId);
    auto tools = std::make_shared<AgentCloudEmbeddedTools>(inputs_.cloud.baseUri, inputs_.board, mirror, workspace,
                                                           inputs_.onFlashBuild, inputs_.cloud.sessionId,
                                                           inputs_.cloud.token);
    session_ = new AgentChatSession(inputs_.conversationKey, QStringLiteral("embedded"), QString(), QString(),
                                    std::move(tools), nullptr, inputs_.sessionOptions, this);
    connect(session_, &AgentChatSession::changed, this, &AgentEmbeddedSurface::pushTitle);
}

AgentEmbeddedSurface::~AgentEmbeddedSurface()
{
    dispose();
}

QString AgentEmbeddedSurface::keyFor(const AgentEmbeddedSurfaceInputs &inputs)
{
    return inputs.workspace.root() + QLatin1Char('|') + inputs.conversationKey;
}

void AgentEmbeddedSurface::updateHooks(const AgentEmbeddedSurfaceInputs &inputs)
{
    // Only the directory and callbacks are taken over. The workspace, cloud data and flash hook
    // were already given to the tools, so they stay as first built.
    inputs_.conversationDirectory = inputs.conversationDirectory;
    inputs_.onTitleChanged = inputs.onTitleChanged;
    inputs_.onDiscard = inputs.onDiscard;
    inputs_.onNewConversation = inputs.onNewConversation;
    inputs_.onShareFirmware = inputs.onShareFirmware;
    Q_EMIT hooksChanged();
}

// Only real titles go to the host, each once: not the placeholder of a new conversation.
void AgentEmbeddedSurface::pushTitle()
{
    if (disposed_)
        return;
    const QString title = session_->activeConversationTitle().trimmed();
    if (title.isEmpty() || title == kUntitledConversation || title == lastTitle_)
        return;
    // Stored before the callback, so a change signal raised from inside it finds the title already
    // sent.
    lastTitle_ = title;
    if (inputs_.onTitleChanged)
        inputs_.onTitleChanged(title);
}

void AgentEmbeddedSurface::dispose()
{
    if (disposed_)
        return;
    // Set first, so a nested call from onDiscard and the destructor's later call both return
    // early.
    disposed_ = true;
    // Cut before the shutdown, so changes made while disposing push no title.
    disconnect(session_, &AgentChatSession::changed, this, &AgentEmbeddedSurface::pushTitle);
    // A board session left before its first message is not worth keeping; one still
    // connecting may yet hold a stored conversation, so it stays.
    if (session_->connectionStage() == AgentConnectionStage::connected && session_->messages().isEmpty()
        && inputs_.onDiscard)
        inputs_.onDiscard();
    session_->dispose();
    // As a child the session would be deleted together with the surface; without a parent it lives
    // until the event loop handles deleteLater.
    session_->setParent(nullptr);
    session_->deleteLater();
}

AgentEmbeddedSurface *buildEmbeddedAgentSurface(AgentEmbeddedSurfaceInputs inputs, QObject *parent)
{
    return new AgentEmbeddedSurface(std::move(inputs), parent);
}

AgentEmbeddedSurfaceHolder::~AgentEmbeddedSurfaceHolder()
{
    clear();
}

bool AgentEmbeddedSurfaceHolder::show(AgentEmbeddedSurfaceInputs inputs)
{
    if (surface_ && surface_->key() == AgentEmbeddedSurface::keyFor(inputs)) {
        surface_->updateHooks(inputs);
        return false;
    }
    // The new surface is built before the old one is touched, so if building throws, the current
    // one stays in place.
    AgentEmbeddedSurface *made = buildEmbeddedAgentSurface(std::move(inputs), this);
    AgentEmbeddedSurface *old = surface_.data();
    // Views are moved to the new surface before the old one is disposed of, so none is still
    // pointed at it by this property.
    surface_ = made;
    Q_EMIT surfaceChanged();
    if (old) {
        old->dispose();
        old->deleteLater();
    }
    return true;
}

void AgentEmbeddedSurfaceHolder::clear()
{
    AgentEmbeddedSurface *old = surface_.data();
    if (!old)
        return;
    // Emptied before disposal, so a nested clear() from the old surface's callbacks finds nothing
    // to do.
    surface_ = nullptr;
    Q_EMIT surfaceChanged();
    old->dispose();
    old->deleteLater();
}
