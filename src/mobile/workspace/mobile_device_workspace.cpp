/*
 * Holds the tools for one connected device and the section being shown. start() settles which
 * device is meant, then buildTools makes each tool from one login that carries the device's shared
 * connection. The tools live until dispose(), which the destructor also runs; disconnectTask is
 * separate and ends the shell and the session itself. Coroutines here can outlast the workspace,
 * so they copy what they need before suspending and look at the object again through a QPointer.
 */
#include "mobile/workspace/mobile_device_workspace.h"

#include "mobile/devices/mobile_devices_controller.h"
#include "mobile/workspace/mobile_workspace_product_controller.h"
#include "mobile/files/mobile_file_transfer_controller.h"
#include "mobile/terminal/mobile_ssh_terminal.h"
#include "mobile/workspace/mobile_workspace_sections.h"

#include "device_setup/catalog/device_product_presentation.h"
#include "products/product_connection.h"
#include "products/product_controller.h"
#include "workbench/session/workbench_connection_rule.h"
#include "workbench/terminal/ssh_terminal_session.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// Turns a failing task into a finished one. It takes the task by value so that its own frame holds
// it, which lets callers either await the result or drop it.
QCoro::Task<> awaitQuietly(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

// Plain coroutines rather than capturing lambdas: a coroutine's frame holds its
// parameters, while a lambda's captures live in the closure, which may be gone first.
QCoro::Task<> forgetDevice(QPointer<MobileDevicesController> devices, QString key)
{
    // The controller may have been destroyed since the callback was made; then there is nothing
    // left to tell.
    if (devices)
        devices->disconnectDevice(key);
    co_return;
}

// Reads the settings only after the agent's start has finished, so they are not taken too early. A
// failed start reaches whoever awaits this; without a settings function the defaults are returned.
QCoro::Task<AgentSettings> agentSettingsAfterStart(std::function<QCoro::Task<>()> initialize,
                                                   std::function<AgentSettings()> settings)
{
    if (initialize) {
        auto starting = initialize();
        co_await std::move(starting);
    }
    co_return settings ? settings() : AgentSettings{};
}

// Resetting the tool drops its object pointer and callbacks, so a second call does nothing and no
// callback can run on a disposed tool.
void disposeTool(ProductToolSession &tool)
{
    if (tool.object && tool.dispose)
        tool.dispose();
    tool = {};
}

} // namespace

MobileDeviceWorkspace::MobileDeviceWorkspace(QObject *parent) : QObject(parent) {}

// With the device given, start() skips the lookup and leaves services_.onDisconnected as the
// caller set it.
MobileDeviceWorkspace::MobileDeviceWorkspace(MobileConnectedDevice device, MobileWorkspaceServices services,
                                             QObject *parent)
    : QObject(parent), device_(std::move(device)), services_(std::move(services)), hasDevice_(true)
{
    deviceKey_ = device_.identity();
}

// Does nothing more if dispose() has already run.
MobileDeviceWorkspace::~MobileDeviceWorkspace()
{
    dispose();
}

// The controller is read only by a start() that still lacks a device; setting it later does not
// change the tools already built. The same holds for the key.
void MobileDeviceWorkspace::setDevices(MobileDevicesController *devices)
{
    if (devices_ == devices)
        return;
    devices_ = devices;
    Q_EMIT configurationChanged();
}

void MobileDeviceWorkspace::setDeviceKey(const QString &key)
{
    if (deviceKey_ == key)
        return;
    deviceKey_ = key;
    Q_EMIT configurationChanged();
}

// Takes effect once. If the device is not among the connected ones yet, it returns with started_
// still false, so it can be called again later.
void MobileDeviceWorkspace::start()
{
    if (started_ || disposed_)
        return;
    if (!hasDevice_) {
        if (!devices_ || !devices_->connectedDevices().contains(deviceKey_))
            return;
        device_ = devices_->connectedDevices().value(deviceKey_);
        hasDevice_ = true;
        // The callback captures copies and a QPointer instead of this, because disconnectTask may
        // run it after the workspace is gone.
        QPointer<MobileDevicesController> devices = devices_;
        const QString key = deviceKey_;
        services_.onDisconnected = [devices, key] { return forgetDevice(devices, key); };
    }
    if (!services_.factory)
        services_.factory = std::make_shared<ProductSessionFactory>();
    started_ = true;
    buildTools();
    Q_EMIT changed();
}

// The tools in a fixed order, each on the device's one connection; none connects here.
// A tool starts when its section first asks for it.
void MobileDeviceWorkspace::buildTools()
{
    WorkbenchDeviceLogin login;
    login.host = device_.device.address.toString();
    login.username = device_.credentials.username;
    login.password = device_.credentials.password;
    // This ties the tools to the session already open; without a session the login carries no
    // shared connection.
    login.sharedConnection = device_.session ? device_.session->connection() : nullptr;
    login.port = device_.device.port;

    filePicker_ = services_.filePicker;
    if (!filePicker_) {
        // Without an injected picker, one is fetched for the QML engine. The window is known only
        // when the parent is a QQuickItem, otherwise null is passed.
        auto *item = qobject_cast<QQuickItem *>(parent());
        filePicker_ = MobileFilePickers::forEngine(qmlEngine(this), item ? item->window() : nullptr);
    }
    fileTransfer_ = new MobileFileTransferController(WorkbenchConnectionRule::sharedClientConnection(login), filePicker_,
                                                     this);
    terminal_ = new SshTerminalSession(login, MobileSshTerminal::options(), this);

    ProductConnection connection;
    connection.host = login.host;
    connection.username = login.username;
    connection.password = login.password;
    connection.productType = device_.device.productType;
    connection.serial = device_.device.serial;
    connection.presentation = presentationForDevice(device_.device);
    connection.sshSession = device_.session;
    // Code workspace and agent get the same key, so both refer to the same conversation.
    conversationKey_ = connection.agentConversationKey();

    ProductSessionFactory &factory = *services_.factory;
    codeWorkspace_ = factory.codeWorkspace(login, conversationKey_);
    remoteDesktop_ = factory.remoteDesktop(login);
    // Not every device yields a controller. Without one, offers() hides the sections that need it.
    if (ProductController *controller = makeMobileWorkspaceProductController(device_, this))
        productController_ = {controller, [controller] {
                                  controller->dispose();
                                  controller->deleteLater();
                              }};
    agent_ = factory.agent(login, conversationKey_);
    // Copied out of agent_ so that the completion's closure does not reach into a member that
    // disposeTool later resets.
    const auto initialize = agent_.initialize;
    const auto settings = agent_.settings;
    codeCompletion_ = factory.codeCompletion([initialize, settings] { return agentSettingsAfterStart(initialize, settings); });
    // The agent is started right away, not when its section opens. The task is left to run on its
    // own and a failure is swallowed; the completion's callback calls initialize as well, so it
    // must bear repeated calls.
    if (initialize)
        awaitQuietly(initialize());
}

QString MobileDeviceWorkspace::title() const
{
    return hasDevice_ ? presentationForDevice(device_.device).displayName : QString();
}

QVariantMap MobileDeviceWorkspace::overview() const
{
    if (!hasDevice_)
        return {};
    const DeviceProductPresentation presentation = presentationForDevice(device_.device);
    return {{QStringLiteral("name"), presentation.displayName},
            {QStringLiteral("picture"), presentation.imageAsset},
            {QStringLiteral("identifier"), presentation.identifier},
            {QStringLiteral("serial"), device_.device.serial},
            {QStringLiteral("address"), device_.shownAddress()},
            {QStringLiteral("username"), device_.credentials.username}};
}

// A section without a view is never offered; one that needs the product controller is offered only
// while that exists, so the list shrinks again after dispose().
bool MobileDeviceWorkspace::offers(const MobileWorkspaceSection &section) const
{
    return !section.view.isEmpty() && (!section.needsProductController || productController());
}

QStringList MobileDeviceWorkspace::sectionKeys() const
{
    QStringList keys;
    for (const MobileWorkspaceSection &section : mobileWorkspaceSections()) {
        if (offers(section))
            keys.append(section.key);
    }
    return keys;
}

QVariantList MobileDeviceWorkspace::sectionsValue() const
{
    QVariantList list;
    for (const MobileWorkspaceSection &section : mobileWorkspaceSections()) {
        if (!offers(section))
            continue;
        list.append(QVariantMap{{QStringLiteral("key"), section.key},
                                {QStringLiteral("label"), section.label},
                                {QStringLiteral("icon"), section.icon},
                                {QStringLiteral("view"), section.view}});
    }
    return list;
}

void MobileDeviceWorkspace::setSection(const QString &key)
{
    // Only sections currently offered are accepted, so an unknown or hidden key leaves the
    // selection as it was.
    if (disposed_ || key == section_ || !sectionKeys().contains(key))
        return;
    section_ = key;
    Q_EMIT sectionChanged();
}

QObject *MobileDeviceWorkspace::productController() const
{
    return productController_.object;
}

void MobileDeviceWorkspace::disconnectDevice()
{
    disconnectTask();
}

QCoro::Task<> MobileDeviceWorkspace::disconnectTask()
{
    // The flag makes a repeated request return at once, so the steps and left() do not run twice.
    if (disconnecting_ || !hasDevice_)
        co_return;
    disconnecting_ = true;
    Q_EMIT changed();
    // From the first co_await on, the workspace may be destroyed. The session and callback are
    // therefore copied now, and later steps use only these locals and self.
    QPointer<MobileDeviceWorkspace> self(this);
    const std::shared_ptr<DeviceSshSession> session = device_.session;
    const auto onDisconnected = services_.onDisconnected;
    // Each step runs even when the one before failed: a dead session still ends here.
    if (terminal_) {
        // The order matters: the shell is closed while its connection is still up, then the
        // session, and the owner is told last.
        auto ending = awaitQuietly(terminal_->closeShell());
        co_await std::move(ending);
    }
    if (session) {
        auto closing = awaitQuietly(session->close());
        co_await std::move(closing);
    }
    if (onDisconnected) {
        auto telling = awaitQuietly(onDisconnected());
        co_await std::move(telling);
    }
    if (self)
        Q_EMIT self->left();
}

void MobileDeviceWorkspace::openAgentFromCode()
{
    openAgentFromCodeTask();
}

QCoro::Task<> MobileDeviceWorkspace::openAgentFromCodeTask()
{
    if (disposed_)
        co_return;
    QPointer<MobileDeviceWorkspace> self(this);
    // An empty or blank root leaves the agent's directory alone, and a failed change is ignored:
    // the agent section is opened in either case.
    const QString root = codeWorkspace_.rootPath ? codeWorkspace_.rootPath().trimmed() : QString();
    if (!root.isEmpty() && agent_.changeWorkingDirectory) {
        try {
            auto changing = agent_.changeWorkingDirectory(root);
            co_await std::move(changing);
        } catch (...) {
        }
    }
    // Checked again because the workspace may have been disposed or destroyed while the directory
    // change was pending.
    if (self && !self->disposed_)
        self->setSection(QStringLiteral("agent"));
}

// The tools go in a fixed order; the device's session is the home's and stays open.
void MobileDeviceWorkspace::dispose()
{
    if (disposed_)
        return;
    // Set before the tools go, so a call that comes back here during their disposal returns at
    // once.
    disposed_ = true;
    if (fileTransfer_) {
        fileTransfer_->dispose();
        fileTransfer_->deleteLater();
    }
    if (terminal_) {
        terminal_->dispose();
        terminal_->deleteLater();
    }
    disposeTool(codeWorkspace_);
    disposeTool(remoteDesktop_);
    // The completion goes before the agent because its callback uses the agent's initialize and
    // settings functions.
    disposeTool(codeCompletion_);
    disposeTool(agent_);
    disposeTool(productController_);
}
