#pragma once

#include "products/product_connection.h"
#include "products/product_navigator.h"
#include "products/product_panel.h"
#include "products/workbench/product_session_factory.h"

#include "workbench/session/workbench_session_owner.h"
#include "workbench/session/workbench_session_scope.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ProductController;
class ProductExperience;

// What a device workbench keeps while the user stays with one device: the plug-in's
// controller, the panel list, the selected panel and the device's tool sessions. The
// controller is made when the workbench opens and the sessions right after, in a fixed
// order; all of them are disposed, controller first, when the workbench goes. The SSH
// login of the connection is shared with every session and never closed here.
class ProductWorkbenchState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // A plain object with the product connection's fields by name; taken once.
    Q_PROPERTY(QJSValue connection READ connectionValue WRITE setConnectionValue NOTIFY opened)
    Q_PROPERTY(WorkbenchSessionScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY opened)
    Q_PROPERTY(QVariantList panels READ panelEntries NOTIFY opened)
    Q_PROPERTY(int selected READ selected NOTIFY selectedChanged)
    Q_PROPERTY(int displayedIndex READ displayedIndex NOTIFY selectedChanged)
    Q_PROPERTY(QString sidebarKey READ sidebarKey NOTIFY opened)
    Q_PROPERTY(QVariant presentation READ presentation NOTIFY opened)
    Q_PROPERTY(QString accountName READ accountName NOTIFY opened)
    Q_PROPERTY(QString accountDetail READ accountDetail NOTIFY opened)
    Q_PROPERTY(QJSValue authApi READ authApi NOTIFY opened)
    Q_PROPERTY(QVariant authToken READ authToken NOTIFY opened)
    Q_PROPERTY(QJSValue signOutAction READ signOutAction NOTIFY opened)
    Q_PROPERTY(QJSValue signInAction READ signInAction NOTIFY opened)
    Q_PROPERTY(QJSValue backAction READ backAction NOTIFY opened)
    Q_PROPERTY(QJSValue productCardAction READ productCardAction NOTIFY opened)
    Q_PROPERTY(bool simulated READ simulated NOTIFY opened)
    Q_PROPERTY(ProductNavigator *navigator READ navigator CONSTANT)
    Q_PROPERTY(QObject *controller READ controllerObject NOTIFY opened)

public:
    explicit ProductWorkbenchState(QObject *parent = nullptr);
    ~ProductWorkbenchState() override;

    // Opens the workbench for one device: the plug-in (by default the one
    // productExperienceFor picks for its product type), the controller, the panels and
    // the sessions. Only the first call counts.
    void open(ProductConnection connection,
              std::shared_ptr<ProductSessionFactory> factory = std::make_shared<ProductSessionFactory>(),
              const ProductExperience *experience = nullptr);

    // Stores a different index; in every case tells panelChanged.
    Q_INVOKABLE void selectPanel(int index);
    // Selects the first panel titled exactly `title`; nothing at all when none is.
    void openLabeled(const QString &title);
    // The Code panel's way into the agent: moves the agent to the code workspace's
    // folder when both exist (a failure is ignored), then opens "OrvexCode AI".
    QCoro::Task<> openCodeInAgent();
    Q_INVOKABLE void startOpenCodeInAgent();
    // The completion provider's settings: the agent session's, once it has initialised.
    QCoro::Task<AgentSettings> loadCompletionSettings();
    // Once: the controller, then the sessions (agent last).
    Q_INVOKABLE void dispose();

    bool isOpen() const { return experience_ != nullptr; }
    const ProductConnection &connection() const { return connection_; }
    const ProductExperience *experience() const { return experience_; }
    ProductController *controller() const { return controller_; }
    const QList<ProductPanel> &panels() const { return panels_; }
    const WorkbenchSessions &sessions() const;
    int selected() const { return selected_; }
    int displayedIndex() const;
    QString sidebarKey() const;
    ProductNavigator *navigator() const { return navigator_; }

    QJSValue connectionValue() const { return connectionValue_; }
    void setConnectionValue(const QJSValue &value);
    WorkbenchSessionScope *scope() const { return scope_; }
    void setScope(WorkbenchSessionScope *scope);
    QVariantList panelEntries() const;
    // {identifier, displayName, imageAsset, imageFit, imageScale, cardKey} for the card.
    QVariant presentation() const;
    QString accountName() const;
    QString accountDetail() const;
    QJSValue authApi() const { return connection_.authApi; }
    QVariant authToken() const;
    QJSValue signOutAction() const { return connection_.onSignOut; }
    QJSValue signInAction() const { return connection_.onSignIn; }
    QJSValue backAction() const { return connection_.onBack; }
    QJSValue productCardAction() const { return connection_.onProductCardTap; }
    bool simulated() const { return connection_.simulated; }
    QObject *controllerObject() const;

    void classBegin() override { componentComplete_ = false; }
    void componentComplete() override;

Q_SIGNALS:
    void opened();
    void scopeChanged();
    void selectedChanged();
    void panelChanged(int index);

private:
    static QCoro::Task<AgentSettings> loadSettingsOf(QPointer<ProductWorkbenchState> state);
    WorkbenchDeviceLogin login() const;
    void obtainSessions();
    void publish();

    QJSValue connectionValue_;
    ProductConnection connection_;
    const ProductExperience *experience_ = nullptr;
    ProductController *controller_ = nullptr;
    ProductNavigator *navigator_;
    QList<ProductPanel> panels_;
    int selected_ = 0;
    std::shared_ptr<ProductSessionFactory> factory_;
    std::unique_ptr<WorkbenchSessionOwner> owner_;
    ProductCodeWorkspaceSession codeWorkspace_;
    ProductAgentSession agent_;
    QPointer<WorkbenchSessionScope> scope_;
    bool componentComplete_ = true;
    bool disposed_ = false;
};
