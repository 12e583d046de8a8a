#pragma once

#include "auth/account_session.h"
#include "embedded/experience/workbench/embedded_workbench_session.h"
#include "embedded/experience/workshop/workshop_gallery_rules.h"
#include "embedded/workshop/workshop_api.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class AuthApi;

// The workshop section of a board workbench: the community firmware list with its
// scope, sort and search, optimistic likes, and the two actions that change the server
// or the board: deleting one's own firmware, and flashing one (download with progress,
// SHA-256 check, the workbench's flash flow, "烧录完成" on the card for 1800 ms). One
// firmware at a time is busy across the gallery and its windows.
class EmbeddedWorkshopPanelController : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AccountSession *appState READ appState WRITE setAppState NOTIFY inputsChanged)
    Q_PROPERTY(EmbeddedWorkbenchSession *workbench READ workbench WRITE setWorkbench NOTIFY inputsChanged)
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY inputsChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY inputsChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY inputsChanged)
    Q_PROPERTY(QString sharePath READ sharePath WRITE setSharePath NOTIFY shareChanged)
    Q_PROPERTY(QString shareName READ shareName WRITE setShareName NOTIFY shareChanged)

    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(int scope READ scope NOTIFY filtersChanged)
    Q_PROPERTY(int sort READ sort NOTIFY filtersChanged)
    Q_PROPERTY(QString query READ query NOTIFY filtersChanged)
    Q_PROPERTY(bool uploadOpen READ uploadOpen NOTIFY uploadChanged)
    Q_PROPERTY(int uploadGeneration READ uploadGeneration NOTIFY uploadChanged)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY listChanged)
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY listChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY listChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY listChanged)
    Q_PROPERTY(QString noMatchesTitle READ noMatchesTitle NOTIFY filtersChanged)
    Q_PROPERTY(QString busyId READ busyId NOTIFY flashChanged)
    Q_PROPERTY(double downloadProgress READ downloadProgress NOTIFY flashChanged)
    Q_PROPERTY(int flashPhase READ flashPhase NOTIFY flashChanged)
    Q_PROPERTY(double writeProgress READ writeProgress NOTIFY writeProgressChanged)
    Q_PROPERTY(QString busyPillText READ busyPillText NOTIFY busyPillChanged)

public:
    enum FlashPhase { Downloading, Writing, Done };
    Q_ENUM(FlashPhase)

    static constexpr int kDoneMs = 1800;

    using FlashCallback = std::function<QCoro::Task<std::optional<QString>>(WorkshopFirmware, QByteArray)>;
    using AvailabilityCheck = std::function<QCoro::Task<std::optional<QString>>()>;
    using Confirm = std::function<QCoro::Task<bool>(QVariantMap)>;
    using Toast = std::function<void(QString)>;

    explicit EmbeddedWorkshopPanelController(QObject *parent = nullptr);
    ~EmbeddedWorkshopPanelController() override;

    AccountSession *appState() const { return appState_; }
    void setAppState(AccountSession *state);
    EmbeddedWorkbenchSession *workbench() const { return workbench_; }
    void setWorkbench(EmbeddedWorkbenchSession *workbench);
    QString token() const { return token_; }
    void setToken(const QString &token);
    QString username() const { return username_; }
    void setUsername(const QString &username);
    bool signedIn() const { return !token_.isEmpty(); }
    QString sharePath() const { return sharePath_; }
    // A shared file that differs from the last one opens the upload form.
    void setSharePath(const QString &path);
    QString shareName() const { return shareName_; }
    void setShareName(const QString &name);

    // Seams the workbench fills by default; tests replace them.
    void setApi(std::shared_ptr<WorkshopApi> api) { api_ = std::move(api); }
    void setAuthApi(AuthApi *api) { authApi_ = api; }
    void setProduct(EmbeddedProductPtr product) { product_ = std::move(product); Q_EMIT listChanged(); }
    void setProducts(QList<EmbeddedProductPtr> products) { products_ = std::move(products); }
    void setFlashHooks(FlashCallback flash, AvailabilityCheck availability);
    void setConfirm(Confirm confirm) { confirm_ = std::move(confirm); }
    void setToast(Toast toast) { toast_ = std::move(toast); }

    std::shared_ptr<WorkshopApi> api();
    AuthApi *authApi() const;
    EmbeddedProductPtr product() const;
    QList<EmbeddedProductPtr> products() const;

    bool loading() const { return loading_; }
    bool loaded() const { return loaded_; }
    QString errorText() const { return errorText_; }
    int scope() const { return int(scope_); }
    int sort() const { return int(sort_); }
    QString query() const { return query_; }
    bool uploadOpen() const { return uploadOpen_; }
    int uploadGeneration() const { return uploadGeneration_; }
    QVariantList cards() const;
    int visibleCount() const;
    int totalCount() const { return int(firmwares_.size()); }
    QString countText() const;
    QString noMatchesTitle() const;
    QString busyId() const { return busyId_.value_or(QString()); }
    double downloadProgress() const { return downloadProgress_; }
    int flashPhase() const { return int(phase_); }
    double writeProgress() const;
    // "取回 42%", "写入 7%" or "烧录完成" while a firmware is busy flashing.
    QString busyPillText() const;

    const QList<WorkshopFirmware> &firmwares() const { return firmwares_; }
    std::optional<WorkshopFirmware> firmwareById(const QString &id) const;
    QList<WorkshopFirmware> visibleFirmwares() const;
    WorkshopFirmwareCompatibility compatibilityOf(const WorkshopFirmware &firmware) const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void chooseScope(int scope);
    Q_INVOKABLE void chooseSort(int sort);
    Q_INVOKABLE void setSearchText(const QString &text);
    Q_INVOKABLE void resetFilters();
    Q_INVOKABLE void openUpload();
    Q_INVOKABLE void closeUpload();
    Q_INVOKABLE void likeFirmware(const QString &id);
    Q_INVOKABLE void deleteFirmwareById(const QString &id);

    // Columns, card width and card height for the width the grid has.
    Q_INVOKABLE static QVariantMap grid(double availableWidth);

    QCoro::Task<> refreshList();
    QCoro::Task<> toggleLike(QString id);
    QCoro::Task<> deleteFirmware(WorkshopFirmware firmware);
    // True once the firmware was downloaded, verified and handed to the flash flow; the
    // write then runs on. progress gets every download fraction.
    QCoro::Task<bool> flash(WorkshopFirmware firmware, std::function<void(double)> progress);
    // The upload form's record: heads the list; a toast unless it is already approved.
    void published(const WorkshopFirmware &firmware);

    // "网络请求失败，请稍后重试。" unless the failure is the service's own.
    static QString failureText(const std::exception &error);
    // The error toast of the gallery and its windows.
    void notifyFailure(const QString &text) { showError(text); }

Q_SIGNALS:
    void inputsChanged();
    void shareChanged();
    void stateChanged();
    void filtersChanged();
    void uploadChanged();
    void listChanged();
    void flashChanged();
    void writeProgressChanged();
    void busyPillChanged();

private:
    void replaceLike(const QString &id, bool liked, qint64 likes);
    void setBusy(std::optional<QString> id);
    void showError(const QString &text);
    QCoro::Task<> writeProvidedFirmware(WorkshopFirmware firmware, QByteArray bytes);
    QCoro::Task<bool> ask(QVariantMap options);

    QPointer<AccountSession> appState_;
    QPointer<EmbeddedWorkbenchSession> workbench_;
    QString token_;
    QString username_;
    QString sharePath_;
    QString shareName_;
    std::shared_ptr<WorkshopApi> api_;
    AuthApi *authApi_ = nullptr;
    EmbeddedProductPtr product_;
    QList<EmbeddedProductPtr> products_;
    FlashCallback flashCallback_;
    AvailabilityCheck availability_;
    Confirm confirm_;
    Toast toast_;

    QList<WorkshopFirmware> firmwares_;
    bool loading_ = false;
    bool loaded_ = false;
    QString errorText_;
    QString query_;
    WorkshopScope scope_ = WorkshopScope::thisProduct;
    WorkshopSort sort_ = WorkshopSort::newest;
    bool uploadOpen_ = false;
    int uploadGeneration_ = 0;
    std::optional<QString> busyId_;
    double downloadProgress_ = 0;
    FlashPhase phase_ = Downloading;
    QTimer doneTimer_;
    QSet<QString> likesInFlight_;
};
