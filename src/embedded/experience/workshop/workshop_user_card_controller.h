#pragma once

#include "embedded/experience/workshop/embedded_workshop_panel_controller.h"
#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>


// The card of one workshop author: the public profile (avatar, bio, account age) and
// the author's approved firmware from the gallery's list, their number and likes.
class WorkshopUserCardController : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(EmbeddedWorkshopPanelController *panel READ panel WRITE setPanel NOTIFY changed)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY changed)
    Q_PROPERTY(bool mine READ mine NOTIFY changed)
    Q_PROPERTY(QString handle READ handle NOTIFY changed)
    Q_PROPERTY(QString initial READ initial NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY changed)
    Q_PROPERTY(QString bio READ bio NOTIFY changed)
    Q_PROPERTY(QByteArray avatar READ avatar NOTIFY changed)
    // QML cannot read a QByteArray's size in compiled bindings.
    Q_PROPERTY(bool hasAvatar READ hasAvatar NOTIFY changed)
    Q_PROPERTY(bool showsAge READ showsAge NOTIFY changed)
    Q_PROPERTY(QString ageText READ ageText NOTIFY changed)
    Q_PROPERTY(QVariantList works READ works NOTIFY changed)
    Q_PROPERTY(int workCount READ workCount NOTIFY changed)
    Q_PROPERTY(qint64 likesTotal READ likesTotal NOTIFY changed)

public:
    explicit WorkshopUserCardController(QObject *parent = nullptr);
    ~WorkshopUserCardController() override;

    EmbeddedWorkshopPanelController *panel() const { return panel_; }
    void setPanel(EmbeddedWorkshopPanelController *panel);
    QString username() const { return username_; }
    // Starts loading the profile once the panel is set.
    void setUsername(const QString &username);

    bool mine() const;
    QString handle() const;
    QString initial() const;
    bool loading() const { return loading_; }
    bool hasProfile() const { return createdAt_.has_value(); }
    QString bio() const { return bio_; }
    QByteArray avatar() const { return avatar_; }
    bool hasAvatar() const { return !avatar_.isEmpty(); }
    bool showsAge() const { return loading_ || hasProfile(); }
    QString ageText() const;
    QVariantList works() const;
    int workCount() const;
    qint64 likesTotal() const;

    // From the card: the panel's like, the rows following its list.
    Q_INVOKABLE void like(const QString &firmwareId);

    QCoro::Task<> load();

    // The account's age as "2 年 3 个月", "5 个月" or "12 天" ("不到 1 天" below a day).
    static QString accountAgeText(const QDateTime &createdAt, const QDateTime &now);

Q_SIGNALS:
    void changed();

private:
    void scheduleLoad();

    QPointer<EmbeddedWorkshopPanelController> panel_;
    QString username_;
    bool loadScheduled_ = false;
    bool started_ = false;
    bool loading_ = false;
    std::optional<QDateTime> createdAt_;
    QString bio_;
    QByteArray avatar_;
};
