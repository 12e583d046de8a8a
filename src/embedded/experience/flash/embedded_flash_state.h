/*
 * Joins the flash controller to QML through stored state and a single signal. The varying
 * properties share changed, so their bindings are evaluated again together after a publish. Those
 * marked CONSTANT are not followed by bindings and rely on the product and its targets staying the
 * same for this object's life. Missing values reach QML as empty text, an empty container or -1,
 * in several cases with a separate flag beside them. Actions leave the snapshot alone; their
 * result comes back through the controller's own signal.
 */
#pragma once

#include "embedded/controller/embedded_flash_controller.h"
#include "embedded/experience/flash/embedded_flash_snapshot.h"
#include "embedded/experience/flash/embedded_flash_wizard_texts.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The flash controller as the boards views see it: one snapshot of its state with every
// text the flash wizard and the status card show, and the user's actions passed on. The
// controller notifies after every progress event; `changed` is coalesced to at most one
// per frame (16 ms), so a fast flash redraws the views once a frame and no more.
class EmbeddedFlashState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the board workbench")

    // Frame.
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(bool flashing READ flashing NOTIFY changed)
    Q_PROPERTY(bool canAdvance READ canAdvance NOTIFY changed)
    Q_PROPERTY(QString productId READ productId CONSTANT)
    Q_PROPERTY(QString productTitle READ productTitle CONSTANT)
    // Connect step.
    Q_PROPERTY(bool scanning READ scanning NOTIFY changed)
    Q_PROPERTY(QString portError READ portError NOTIFY changed)
    Q_PROPERTY(bool hasPortError READ hasPortError NOTIFY changed)
    Q_PROPERTY(QVariantList ports READ ports NOTIFY changed)
    Q_PROPERTY(QString selectedPortName READ selectedPortName NOTIFY changed)
    // Firmware step.
    Q_PROPERTY(QVariantList targets READ targets CONSTANT)
    Q_PROPERTY(int selectedTargetIndex READ selectedTargetIndex NOTIFY changed)
    Q_PROPERTY(bool hasTarget READ hasTarget NOTIFY changed)
    Q_PROPERTY(QString firmwareStepBody READ firmwareStepBody CONSTANT)
    Q_PROPERTY(QString firmwareStepHint READ firmwareStepHint CONSTANT)
    Q_PROPERTY(QString sourceHeader READ sourceHeader NOTIFY changed)
    Q_PROPERTY(QVariantList firmwareCards READ firmwareCards NOTIFY changed)
    Q_PROPERTY(QString noFirmwareNotice READ noFirmwareNotice NOTIFY changed)
    Q_PROPERTY(bool hasLocalFirmware READ hasLocalFirmware NOTIFY changed)
    Q_PROPERTY(QVariantMap localFirmware READ localFirmware NOTIFY changed)
    Q_PROPERTY(QVariantList chipEntries READ chipEntries NOTIFY changed)
    Q_PROPERTY(bool hasProvidedFirmware READ hasProvidedFirmware NOTIFY changed)
    Q_PROPERTY(QVariantMap providedFirmware READ providedFirmware NOTIFY changed)
    // Flash step.
    Q_PROPERTY(bool espChip READ espChip NOTIFY changed)
    Q_PROPERTY(int transferBaudRate READ transferBaudRate NOTIFY changed)
    Q_PROPERTY(int speedIndex READ speedIndex NOTIFY changed)
    Q_PROPERTY(QString fixedBaudText READ fixedBaudText NOTIFY changed)
    Q_PROPERTY(QVariantList summaryRows READ summaryRows NOTIFY changed)
    Q_PROPERTY(QVariant preflight READ preflight NOTIFY changed)
    Q_PROPERTY(QString warningText READ warningText NOTIFY changed)
    Q_PROPERTY(bool hasStage READ hasStage NOTIFY changed)
    Q_PROPERTY(int stage READ stage NOTIFY changed)
    Q_PROPERTY(QString stageLabel READ stageLabel NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    Q_PROPERTY(QVariantList guidedSteps READ guidedSteps NOTIFY changed)
    Q_PROPERTY(QString successText READ successText CONSTANT)
    Q_PROPERTY(QString troubleshootingText READ troubleshootingText CONSTANT)
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY changed)
    Q_PROPERTY(QStringList logs READ logs NOTIFY changed)
    // Status card.
    Q_PROPERTY(int cardState READ cardState NOTIFY changed)
    Q_PROPERTY(QString cardTitle READ cardTitle NOTIFY changed)

public:
    // Stages as QML compares them (FirmwareFlashStage order); -1 is none.
    enum Stage { NoStage = -1, Preparing, Connecting, Erasing, Writing, Verifying, Completed, Failed };
    // Preparing follows -1 and so is 0, up to Failed at 6. stage() casts the C++ value straight to
    // these numbers, so a stage inserted in FirmwareFlashStage needs the same place here.
    Q_ENUM(Stage)
    // The status card's title row.
    enum CardState { CardFailed, CardCompleted, CardFlashing, CardReady };
    // cardState() casts an EmbeddedFlashCardState to int, so these values, from CardFailed at 0 to
    // CardReady at 3, have to keep that enum's order.
    Q_ENUM(CardState)

    static constexpr int kFrameMs = 16;

    // The controller must exist at this point, but it is not owned and may be destroyed before
    // this object.
    explicit EmbeddedFlashState(EmbeddedFlashController *controller, QObject *parent = nullptr);
    ~EmbeddedFlashState() override;

    // Null once the controller has been destroyed, so a caller has to check it.
    EmbeddedFlashController *controller() const { return controller_; }
    // The reference lasts as long as this object, but its content is replaced at a publish; copy
    // it to keep one moment.
    const EmbeddedFlashSnapshot &snapshot() const { return snapshot_; }

    int step() const { return int(snapshot_.step); }
    bool flashing() const { return snapshot_.flashing; }
    bool canAdvance() const { return snapshot_.canAdvance; }
    // Bound as CONSTANT although it reads the snapshot: a view would not notice a product that
    // changed later.
    QString productId() const { return snapshot_.productId(); }
    QString productTitle() const { return snapshot_.product ? snapshot_.product->title : QString(); }

    bool scanning() const { return snapshot_.scanning; }
    // No error and an error with empty text look the same here; hasPortError() tells them apart.
    QString portError() const { return snapshot_.portError.value_or(QString()); }
    bool hasPortError() const { return snapshot_.portError.has_value(); }
    QVariantList ports() const;
    // The name is also what selectPort() takes, so it can be compared with the "name" of a ports()
    // row.
    QString selectedPortName() const { return snapshot_.port ? snapshot_.port->name : QString(); }

    QVariantList targets() const;
    int selectedTargetIndex() const;
    // When this is false, firmwareCards() is empty and selectFirmware() does nothing once the
    // controller has no target either.
    bool hasTarget() const { return snapshot_.target != nullptr; }
    QString firmwareStepBody() const;
    QString firmwareStepHint() const;
    QString sourceHeader() const;
    QVariantList firmwareCards() const;
    QString noFirmwareNotice() const;
    bool hasLocalFirmware() const { return snapshot_.localPath.has_value(); }
    QVariantMap localFirmware() const;
    QVariantList chipEntries() const;
    bool hasProvidedFirmware() const { return snapshot_.provided.has_value(); }
    QVariantMap providedFirmware() const;

    bool espChip() const;
    int transferBaudRate() const { return snapshot_.baudRate; }
    int speedIndex() const;
    QString fixedBaudText() const;
    QVariantList summaryRows() const;
    QVariant preflight() const;
    QString warningText() const;
    bool hasStage() const { return snapshot_.stage.has_value(); }
    // The empty case needs its own number because 0 is already a real stage, Preparing.
    int stage() const { return snapshot_.stage ? int(*snapshot_.stage) : NoStage; }
    QString stageLabel() const;
    double progress() const { return snapshot_.progress; }
    // The presence of a message decides, even an empty one. The stage is not looked at, so this
    // and stage() are separate answers.
    bool failed() const { return snapshot_.error.has_value(); }
    QString failureText() const;
    QVariantList guidedSteps() const;
    QString successText() const;
    QString troubleshootingText() const;
    QString primaryLabel() const;
    QStringList logs() const { return snapshot_.logs; }

    // A number of CardState; the title is chosen from the same number.
    int cardState() const;
    QString cardTitle() const;

    // The connect step's intro for the product.
    Q_INVOKABLE QVariantMap connectIntro(bool showDriverHint) const;
    // The width of each target segment in the given space.
    Q_INVOKABLE int targetSegmentWidth(double availableWidth) const;

    // Actions, passed on to the controller (which ignores them while a flash runs).
    Q_INVOKABLE void goToStep(int step);
    Q_INVOKABLE void nextStep();
    Q_INVOKABLE void previousStep();
    Q_INVOKABLE void refreshPorts();
    // Takes the "name" of a ports() row. If two ports had the same name, the first one would be
    // selected.
    Q_INVOKABLE void selectPort(const QString &name);
    // Takes a position in targets(); one outside the list is ignored.
    Q_INVOKABLE void selectTarget(int index);
    // Takes the "id" of a firmwareCards() row and needs a selected target, since the firmware is
    // looked up in it.
    Q_INVOKABLE void selectFirmware(const QString &firmwareId);
    Q_INVOKABLE void useLocalFirmware(const QString &path);
    Q_INVOKABLE void clearLocalFirmware();
    Q_INVOKABLE void setLocalChip(int index);
    // Sets the offset when the text reads as one; false (nothing changes) otherwise.
    Q_INVOKABLE bool setLocalOffsetText(const QString &text);
    Q_INVOKABLE void clearProvidedFirmware();
    Q_INVOKABLE void setTransferBaudRate(int rate);
    Q_INVOKABLE void startFlash();

    // Applies a pending change at once (tests; a view that must not wait a frame).
    void publishNow();

Q_SIGNALS:
    // Emitted after the snapshot is replaced, so a slot can read the getters directly. It does not
    // tell what changed, and it may come with the values the same as before.
    void changed();

private:
    // Leaves the snapshot as it is and makes sure a publish is due; the controller is read when
    // the timer fires.
    void scheduleChange();
    QList<EmbeddedFlashTargetPtr> supportedTargets() const;
    // Builds body and hint together; the two property getters each call it and take one half.
    EmbeddedStepIntroText firmwareStepIntro() const;

    // Turns null by itself when the controller is destroyed, which the checks in publishNow() and
    // the actions rely on.
    QPointer<EmbeddedFlashController> controller_;
    // Replaced as a whole, at construction and in publishNow(), so the getters do not mix two
    // moments.
    EmbeddedFlashSnapshot snapshot_;
    // Its order is the index QML uses: selectedTargetIndex() gives positions in it and
    // selectTarget() takes them. It is not changed after construction.
    QList<EmbeddedFlashTargetPtr> supportedTargets_;
    // Single shot; while it runs, a publish is due and further controller signals add nothing.
    QTimer frameTimer_;
    // Measures from the last publish, or from construction before the first one; scheduleChange()
    // takes it off kFrameMs to get the wait.
    QElapsedTimer sinceLastChange_;
};
