/*
 * Holds one firmware record by value, with separate state for its download, its comments and a
 * comment being sent, and presents them as properties that QML binds to. The panel and the
 * firmware id are the two writable inputs; the other properties are read-only. Four change signals
 * split the properties into groups, so a moving download does not make QML read the record's texts
 * or the comments again. Optional fields keep "not there" apart from "empty", and the inline
 * getters turn a missing record into plain defaults.
 */
#pragma once

#include "embedded/experience/workshop/embedded_workshop_panel_controller.h"
#include "embedded/workshop/workshop_comment.h"
#include "embedded/workshop/workshop_firmware.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>


// The detail window of one workshop firmware: its facts, fit, review status and
// comments. Comment work goes through the workshop client here; flashing, liking and
// deleting the firmware are the panel's, which owns the list and the busy firmware.
class WorkshopFirmwareDetailController : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(EmbeddedWorkshopPanelController *panel READ panel WRITE setPanel NOTIFY firmwareChanged)
    Q_PROPERTY(QString firmwareId READ firmwareId WRITE setFirmwareId NOTIFY firmwareChanged)
    Q_PROPERTY(QString name READ name NOTIFY firmwareChanged)
    Q_PROPERTY(QString byline READ byline NOTIFY firmwareChanged)
    Q_PROPERTY(QString description READ description NOTIFY firmwareChanged)
    Q_PROPERTY(QString chipLabel READ chipLabel NOTIFY firmwareChanged)
    Q_PROPERTY(QString downloadsText READ downloadsText NOTIFY firmwareChanged)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY firmwareChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY firmwareChanged)
    Q_PROPERTY(qint64 likes READ likes NOTIFY firmwareChanged)
    Q_PROPERTY(bool liked READ liked NOTIFY firmwareChanged)
    Q_PROPERTY(bool flashable READ flashable NOTIFY firmwareChanged)
    Q_PROPERTY(QString compatibilityText READ compatibilityText NOTIFY firmwareChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY firmwareChanged)
    Q_PROPERTY(int statusTone READ statusTone NOTIFY firmwareChanged)
    Q_PROPERTY(bool noProducts READ noProducts NOTIFY firmwareChanged)
    Q_PROPERTY(bool owner READ owner NOTIFY firmwareChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY firmwareChanged)
    Q_PROPERTY(QStringList mediaIds READ mediaIds NOTIFY firmwareChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY downloadChanged)
    Q_PROPERTY(QVariant downloadProgress READ downloadProgress NOTIFY downloadChanged)
    Q_PROPERTY(QString downloadText READ downloadText NOTIFY downloadChanged)
    Q_PROPERTY(bool commentsLoading READ commentsLoading NOTIFY commentsChanged)
    Q_PROPERTY(QString commentsError READ commentsError NOTIFY commentsChanged)
    Q_PROPERTY(QString commentsTitle READ commentsTitle NOTIFY commentsChanged)
    Q_PROPERTY(QVariantList comments READ comments NOTIFY commentsChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)

public:
    explicit WorkshopFirmwareDetailController(QObject *parent = nullptr);
    ~WorkshopFirmwareDetailController() override;

    EmbeddedWorkshopPanelController *panel() const { return panel_; }
    // QML gives no fixed order for the first assignments to a new object's properties, so this may
    // run before or after setFirmwareId().
    void setPanel(EmbeddedWorkshopPanelController *panel);
    // Reads the id out of the held record, not out of requestedId_, so an id that was asked for
    // but has no record shows as empty.
    QString firmwareId() const { return firmware_ ? firmware_->id : QString(); }
    // Takes the panel's record and starts loading the comments.
    void setFirmwareId(const QString &id);

    QString name() const;
    QString byline() const;
    QString description() const;
    QString chipLabel() const;
    QString downloadsText() const;
    QString sizeText() const;
    QString dateText() const;
    qint64 likes() const { return firmware_ ? firmware_->likes : 0; }
    bool liked() const { return firmware_ && firmware_->likedByMe; }
    bool flashable() const;
    QString compatibilityText() const;
    QString statusText() const;
    // 0 neutral, 1 accent, 2 danger.
    int statusTone() const;
    // False without a record too: true means a known firmware that lists no products.
    bool noProducts() const { return firmware_ && firmware_->productIds.isEmpty(); }
    bool owner() const;
    bool signedIn() const;
    // The picture strip: the images in order, else the cover; none signed out.
    QStringList mediaIds() const;
    bool downloading() const { return downloading_; }
    // Tests whether a value is present, not whether it is above zero. A progress of 0.0 reaches
    // QML as 0, while no progress becomes an invalid QVariant, which QML sees as undefined.
    QVariant downloadProgress() const { return progress_ ? QVariant(*progress_) : QVariant(); }
    QString downloadText() const;
    // An empty list counts as loaded; only an unset optional means loading.
    bool commentsLoading() const { return !comments_.has_value(); }
    QString commentsError() const { return commentsError_; }
    QString commentsTitle() const;
    QVariantList comments() const;
    bool sending() const { return sending_; }

    // Two comment cards a row from 440 wide, one below.
    Q_INVOKABLE static int commentColumns(double areaWidth) { return areaWidth >= 440 ? 2 : 1; }

    Q_INVOKABLE void sendComment(const QString &text);
    Q_INVOKABLE void deleteComment(const QString &commentId);
    Q_INVOKABLE void like();
    Q_INVOKABLE void flash();
    // Closes the window first, then the panel asks and deletes.
    Q_INVOKABLE void deleteFirmware();

    QCoro::Task<> loadComments();
    // The text comes by value so that the coroutine frame owns a copy. A reference could dangle if
    // the caller's string went away while the task is suspended.
    QCoro::Task<> sendCommentNow(QString text);
    QCoro::Task<> deleteCommentNow(QString commentId);
    QCoro::Task<> likeNow();
    QCoro::Task<> flashNow();

Q_SIGNALS:
    // Notifies every property from panel to mediaIds, so one emission makes QML read that whole
    // group again.
    void firmwareChanged();
    void downloadChanged();
    void commentsChanged();
    void sendingChanged();
    // Tied to no property, like closeRequested: a handler that is not connected at the time of the
    // emission misses it.
    void commentSent();
    void closeRequested();

private:
    void followPanel();

    // Not owned. The pointer turns null when the panel is destroyed, so test it before each use,
    // above all after a suspension.
    QPointer<EmbeddedWorkshopPanelController> panel_;
    QString requestedId_;
    // Unset means that there is no record to show; the inline getters test this before they read a
    // member.
    std::optional<WorkshopFirmware> firmware_;
    bool downloading_ = false;
    std::optional<double> progress_;
    std::optional<QList<WorkshopComment>> comments_;
    QString commentsError_;
    bool sending_ = false;
    QSet<QString> deletingComments_;
};
