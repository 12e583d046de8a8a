#pragma once

#include "embedded/controller/embedded_flash_controller.h"
#include "embedded/experience/embedded_catalog_source_handle.h"
#include "embedded/experience/embedded_product_value.h"
#include "embedded/experience/flash/embedded_flash_state.h"
#include "embedded/experience/workbench/embedded_flash_setup.h"
#include "embedded/experience/workbench/embedded_workspace_section.h"
#include "embedded/flash/agent_build_artifact.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// A workshop firmware the workshop hands to the flash flow, with the workshop's verdict
// on whether it suits this product (compatible, or compatible by chip alone).
struct EmbeddedWorkshopFlashRequest {
    QString name;
    QString authorUsername;
    std::optional<EmbeddedChipFamily> chip;
    bool compatible = false;
    qint64 offset = 0;
    bool erase = false;
    QByteArray bytes;
};

// What a board workbench shares among its sections, for one product: the flash
// controller with its engines, the flash state the views read, the current section,
// the catalog's products, the flash progress mirrored for the code agent, and the
// firmware the code agent last shared. While a flash runs the workbench cannot be left
// and its sections do not change.
class EmbeddedWorkbenchSession : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(EmbeddedProductValue product READ product WRITE setProduct NOTIFY startedChanged)
    Q_PROPERTY(EmbeddedCatalogSourceHandle *catalogSource READ catalogSource WRITE setCatalogSource NOTIFY startedChanged)
    Q_PROPERTY(EmbeddedFlashSetup *flashSetup READ flashSetup WRITE setFlashSetup NOTIFY startedChanged)
    Q_PROPERTY(EmbeddedFlashState *flash READ flash NOTIFY startedChanged)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY startedChanged)
    Q_PROPERTY(QString section READ section NOTIFY sectionChanged)
    Q_PROPERTY(int sectionIndex READ sectionIndex NOTIFY sectionChanged)
    Q_PROPERTY(bool flashing READ flashing NOTIFY flashingChanged)
    Q_PROPERTY(double agentFlashProgress READ agentFlashProgress NOTIFY agentFlashProgressChanged)
    Q_PROPERTY(QVariantList catalogProducts READ catalogProducts NOTIFY catalogProductsChanged)
    Q_PROPERTY(QString pendingSharePath READ pendingSharePath NOTIFY shareChanged)
    Q_PROPERTY(QString pendingShareName READ pendingShareName NOTIFY shareChanged)
    // The code agent's cloud build service (ORVEXDECK_BUILD_SERVER_URL); empty: none.
    Q_PROPERTY(QString buildServerUrl READ buildServerUrl CONSTANT)

public:
    explicit EmbeddedWorkbenchSession(QObject *parent = nullptr);
    ~EmbeddedWorkbenchSession() override;

    EmbeddedProductValue product() const { return product_; }
    void setProduct(const EmbeddedProductValue &product);
    EmbeddedCatalogSourceHandle *catalogSource() const { return catalogSource_; }
    void setCatalogSource(EmbeddedCatalogSourceHandle *source);
    EmbeddedFlashSetup *flashSetup() const { return flashSetup_; }
    void setFlashSetup(EmbeddedFlashSetup *setup);

    // Builds the engines and the controller and opens the first section; called once the
    // view has set the properties (or directly from C++).
    void start();

    EmbeddedFlashController *controller() const { return controller_.get(); }
    EmbeddedFlashState *flash() const { return flashState_; }
    const std::shared_ptr<EmbeddedFlashEngineRegistry> &engines() const { return engines_; }
    // [{name, title, icon, key}] of the sections shown.
    QVariantList sections() const;
    QList<EmbeddedWorkspaceSection> sectionList() const { return sections_; }
    QString section() const { return embeddedWorkspaceSectionName(section_); }
    EmbeddedWorkspaceSection currentSection() const { return section_; }
    int sectionIndex() const { return int(sections_.indexOf(section_)); }
    bool flashing() const { return flashing_; }
    double agentFlashProgress() const { return agentFlashProgress_; }
    QVariantList catalogProducts() const;
    QList<EmbeddedProductPtr> catalogProductList() const { return catalogProducts_; }
    QString pendingSharePath() const { return pendingSharePath_.value_or(QString()); }
    QString pendingShareName() const { return pendingShareName_.value_or(QString()); }
    QString buildServerUrl() const { return buildServerUrl_; }

    // The sections the workbench can show; the code agent and the workshop join when
    // their views do (tests may widen it before start()).
    void setHostedSections(QSet<EmbeddedWorkspaceSection> hosted) { hosted_ = std::move(hosted); }

    // A navigation choice; ignored while a flash runs. True when the section changed.
    Q_INVOKABLE bool chooseSection(const QString &name);
    // Whether the back button and the product card may leave now.
    Q_INVOKABLE bool mayLeave() const { return !flashing_; }
    // The code agent's share: the image file and its name; opens the workshop.
    Q_INVOKABLE void shareToWorkshop(const QString &path, const QString &name);

    // The code agent's flash: its build's images for the flash target it built for.
    // Gives the result text of a completed flash (or the text of a build that cannot be
    // flashed at all); a flash that was refused or failed raises
    // EmbeddedAgentFlashException with the controller's text.
    QCoro::Task<QString> flashAgentBuild(QList<AgentBuildArtifact> artifacts, std::optional<QString> buildTargetId);
    // None when a flash could start now, else why not. Never fails.
    QCoro::Task<std::optional<QString>> agentFlashUnavailable();
    // The workshop's flash: none on success, else the failure text. Never fails.
    QCoro::Task<std::optional<QString>> flashWorkshopFirmware(EmbeddedWorkshopFlashRequest request);

    void classBegin() override {}
    void componentComplete() override { start(); }

Q_SIGNALS:
    void startedChanged();
    void sectionChanged();
    void flashingChanged();
    void agentFlashProgressChanged();
    void catalogProductsChanged();
    void shareChanged();

private:
    void syncFromController();
    void applySection(EmbeddedWorkspaceSection section);
    QCoro::Task<> loadCatalogProducts();
    // Runs flashProvided and tells whether the flash it ran completed.
    QCoro::Task<std::pair<QString, bool>> flashProvidedHere(EmbeddedProvidedFirmware firmware);

    EmbeddedProductValue product_;
    QPointer<EmbeddedCatalogSourceHandle> catalogSource_;
    QPointer<EmbeddedFlashSetup> flashSetup_;
    EmbeddedCatalogSourceHandle *ownSource_ = nullptr;
    std::shared_ptr<SerialDeviceService> serialService_;
    std::shared_ptr<EmbeddedFlashEngineRegistry> engines_;
    std::unique_ptr<EmbeddedFlashController> controller_;
    EmbeddedFlashState *flashState_ = nullptr;
    QSet<EmbeddedWorkspaceSection> hosted_ = hostedEmbeddedWorkspaceSections();
    QList<EmbeddedWorkspaceSection> sections_;
    EmbeddedWorkspaceSection section_ = EmbeddedWorkspaceSection::flash;
    bool flashing_ = false;
    double agentFlashProgress_ = 0.0;
    QList<EmbeddedProductPtr> catalogProducts_;
    std::optional<QString> pendingSharePath_;
    std::optional<QString> pendingShareName_;
    QString buildServerUrl_;
    bool started_ = false;
};
