/*
 * Turns a product connection into a running workbench and takes it down again. Opening picks the
 * plug-in, makes its controller and panels, then asks the session factory for the device's tool
 * sessions, which an owner object holds and a scope object receives. Opening happens once, from
 * C++ directly or from QML when the component is complete, and disposal ends it for good. Several
 * coroutines can outlast the workbench, so they hold it through a QPointer or work on copies taken
 * before they suspend.
 */
#include "products/workbench/product_workbench_state.h"

#include "products/product_connection_script.h"
#include "products/product_controller.h"
#include "products/product_navigator.h"
#include "products/product_registry.h"
#include "products/products_exception.h"

#include "device_setup/catalog/device_product_catalog.h"
#include "device_setup/catalog/device_product_presentation.h"
#include "device_setup/login/device_ssh_session.h"
#include "workbench/session/workbench_session_scope.h"

#include <algorithm>

namespace {

// Needs static lifetime, since sessions() hands it out by reference while there is no owner.
const WorkbenchSessions kNoSessions;

// The agent's initialisation runs unawaited; how it went is the session's own state.
QCoro::Task<> initializeUnawaited(std::function<QCoro::Task<>()> initialize)
{
    try {
        auto initializing = initialize();
        co_await initializing;
    } catch (...) {
    }
}

} // namespace

ProductWorkbenchState::ProductWorkbenchState(QObject *parent)
    : QObject(parent),
      navigator_(new ProductNavigator([this](const QString &title) { openLabeled(title); }, this))
{
    connect(navigator_, &ProductNavigator::openCodeInAgentRequested, this,
            &ProductWorkbenchState::startOpenCodeInAgent);
}

ProductWorkbenchState::~ProductWorkbenchState()
{
    dispose();
}

void ProductWorkbenchState::open(ProductConnection connection, std::shared_ptr<ProductSessionFactory> factory,
                                 const ProductExperience *experience)
{
    // A set experience_ doubles as the "already opened" mark; a disposed workbench can't be opened
    // again either.
    if (experience_ || disposed_)
        return;
    // The connection is stored first because the lines below read the member; the parameter is
    // empty after the move.
    connection_ = std::move(connection);
    factory_ = factory ? std::move(factory) : std::make_shared<ProductSessionFactory>();
    experience_ = experience ? experience : &productExperienceFor(connection_.productType);
    // From here the raw pointer is the workbench's to free, which dispose() does with
    // deleteLater().
    controller_ = experience_->createController(connection_).release();
    panels_ = experience_->panels(controller_, connection_, navigator_);
    // Sessions, scope, then signal: QML re-reads its bindings on opened, so everything they show
    // must be in place by then.
    obtainSessions();
    publish();
    Q_EMIT opened();
}

WorkbenchDeviceLogin ProductWorkbenchState::login() const
{
    WorkbenchDeviceLogin login{connection_.host, connection_.username, connection_.password};
    // Without an SSH session the login carries just host, user name and password.
    if (connection_.sshSession)
        login.sharedConnection = connection_.sshSession->connection();
    return login;
}

void ProductWorkbenchState::obtainSessions()
{
    // Products outside this family get no more than the terminal, remote desktop and file
    // transfer; the early return below leaves codeWorkspace_ and agent_ empty, which later code
    // tests for.
    const bool family = isJetsonRaspberryPiProduct(connection_.productType);
    const WorkbenchDeviceLogin deviceLogin = login();
    // The terminal, then the code terminals (family only).
    owner_ = std::make_unique<WorkbenchSessionOwner>(deviceLogin, family);
    const ProductToolSession remoteDesktop = factory_->remoteDesktop(deviceLogin);
    if (remoteDesktop.object)
        owner_->adoptRemoteDesktop(remoteDesktop.object, remoteDesktop.dispose);
    const ProductToolSession fileTransfer = factory_->fileTransfer(deviceLogin);
    if (fileTransfer.object)
        owner_->adoptFileTransfer(fileTransfer.object, fileTransfer.dispose);
    if (!family)
        return;
    const QString key = connection_.agentConversationKey();
    // Kept as a member, unlike the sessions above, because openCodeInAgent() later asks it for the
    // root path.
    codeWorkspace_ = factory_->codeWorkspace(deviceLogin, key);
    if (codeWorkspace_.object)
        owner_->adoptCodeWorkspace(codeWorkspace_.object, codeWorkspace_.dispose);
    agent_ = factory_->agent(deviceLogin, key);
    if (agent_.object) {
        owner_->adoptAgent(agent_.object, agent_.dispose);
        // Started here without waiting; loadSettingsOf() can call the same function again, as a
        // later call joins the first run.
        if (agent_.initialize)
            initializeUnawaited(agent_.initialize);
    }
    // The completion session may call the loader after the workbench is gone; the guarded pointer
    // then turns that into an exception instead of a dangling access.
    QPointer<ProductWorkbenchState> self(this);
    ProductSettingsLoader loader = [self]() { return loadSettingsOf(self); };
    const ProductToolSession completion = factory_->codeCompletion(std::move(loader));
    if (completion.object)
        owner_->adoptCodeCompletion(completion.object, completion.dispose);
}

QCoro::Task<AgentSettings> ProductWorkbenchState::loadSettingsOf(QPointer<ProductWorkbenchState> state)
{
    if (!state || state->disposed_ || !state->agent_.object)
        throw ProductsException(QStringLiteral("Agent settings are unavailable for this product."));
    // Copied before the first suspension: the workbench may be destroyed while initialisation
    // runs, so nothing after the co_await touches `state`.
    const QPointer<QObject> agent = state->agent_.object;
    const std::function<QCoro::Task<>()> initialize = state->agent_.initialize;
    const std::function<AgentSettings()> settings = state->agent_.settings;
    if (initialize) {
        auto initializing = initialize();
        co_await initializing;
    }
    // Checked again because the agent object may have been deleted during the wait.
    if (!agent || !settings)
        throw ProductsException(QStringLiteral("Agent settings are unavailable for this product."));
    co_return settings();
}

QCoro::Task<AgentSettings> ProductWorkbenchState::loadCompletionSettings()
{
    return loadSettingsOf(QPointer<ProductWorkbenchState>(this));
}

void ProductWorkbenchState::publish()
{
    if (scope_)
        scope_->setSessions(sessions());
}

const WorkbenchSessions &ProductWorkbenchState::sessions() const
{
    return owner_ ? owner_->sessions() : kNoSessions;
}

void ProductWorkbenchState::selectPanel(int index)
{
    // The index is stored as given, without a range check; displayedIndex() does the limiting.
    if (index != selected_) {
        selected_ = index;
        Q_EMIT selectedChanged();
    }
    Q_EMIT panelChanged(index);
}

void ProductWorkbenchState::openLabeled(const QString &title)
{
    for (int i = 0; i < panels_.size(); ++i) {
        if (panels_.at(i).title == title) {
            selectPanel(i);
            return;
        }
    }
}

QCoro::Task<> ProductWorkbenchState::openCodeInAgent()
{
    QPointer<ProductWorkbenchState> self(this);
    // An empty root, from a missing or not yet started workspace, skips the folder change but
    // still opens the panel.
    const QString root = codeWorkspace_.rootPath ? codeWorkspace_.rootPath() : QString();
    if (agent_.object && agent_.changeWorkingDirectory && !root.isEmpty()) {
        try {
            auto changing = agent_.changeWorkingDirectory(root);
            co_await changing;
        } catch (...) {
            // The agent opens in its current folder.
        }
    }
    // The workbench may have gone away while the agent changed folder.
    if (self)
        self->openLabeled(QStringLiteral("OrvexCode AI"));
}

void ProductWorkbenchState::startOpenCodeInAgent()
{
    openCodeInAgent(); // not awaited: the panel switch is the result
}

void ProductWorkbenchState::dispose()
{
    if (disposed_)
        return;
    // Set before the teardown, so a call that comes back in from it, or the later one from the
    // destructor, returns at once.
    disposed_ = true;
    if (controller_) {
        controller_->dispose();
        controller_->deleteLater(); // panels going away with the workbench may still hold it
        controller_ = nullptr;
    }
    if (owner_)
        owner_->dispose();
}

int ProductWorkbenchState::displayedIndex() const
{
    // With no panels the upper bound would be -1, below the lower one, which std::clamp does not
    // allow. Otherwise a selection of 7 among 5 panels shows index 4.
    if (panels_.isEmpty())
        return 0;
    return std::clamp(selected_, 0, int(panels_.size()) - 1);
}

QString ProductWorkbenchState::sidebarKey() const
{
    return experience_ ? experience_->sidebarKey() : QString();
}

void ProductWorkbenchState::setConnectionValue(const QJSValue &value)
{
    if (experience_)
        return; // a workbench stays with its device
    connectionValue_ = value;
    // Under QML, classBegin() clears the flag, so the value waits until the other initial
    // properties are set. An object made in C++ starts with the flag true and opens right here.
    if (componentComplete_)
        open(productConnectionFromScript(value));
}

void ProductWorkbenchState::componentComplete()
{
    componentComplete_ = true;
    // Still undefined means no connection was assigned yet; a later assignment then opens the
    // workbench itself.
    if (!connectionValue_.isUndefined())
        open(productConnectionFromScript(connectionValue_));
}

void ProductWorkbenchState::setScope(WorkbenchSessionScope *scope)
{
    if (scope_ == scope)
        return;
    scope_ = scope;
    // A scope that arrives after opening gets the sessions at once; one that arrives earlier gets
    // the empty set now and the real one from open().
    publish();
    Q_EMIT scopeChanged();
}

QVariantList ProductWorkbenchState::panelEntries() const
{
    QVariantList entries;
    for (const ProductPanel &panel : panels_)
        entries << panel.toEntry();
    return entries;
}

QVariant ProductWorkbenchState::presentation() const
{
    // The host's own map when it gave one, so the card shows exactly what the hub shows.
    const QJSValue given = connectionValue_.property(QStringLiteral("presentation"));
    if (given.isObject())
        return given.toVariant();
    return DeviceProductCatalog::instance()->presentation(connection_.productType);
}

// Signed out, the footer says so (as the hub's does) rather than naming the device,
// which the product card above it names already.
QString ProductWorkbenchState::accountName() const
{
    // The token alone decides whether the user counts as signed in. With a token but no user name,
    // the product's display name stands in.
    if (!connection_.authToken)
        return QStringLiteral("离线模式");
    return connection_.accountUsername.value_or(connection_.presentation.displayName);
}

QString ProductWorkbenchState::accountDetail() const
{
    if (!connection_.authToken)
        return QStringLiteral("未登录");
    return connection_.accountEmail.value_or(connection_.host);
}

QVariant ProductWorkbenchState::authToken() const
{
    // No token gives an invalid QVariant, which QML sees as undefined.
    return connection_.authToken ? QVariant(*connection_.authToken) : QVariant();
}

// Defined here because the conversion to QObject needs the full controller type, which the header
// only forward-declares.
QObject *ProductWorkbenchState::controllerObject() const { return controller_; }
