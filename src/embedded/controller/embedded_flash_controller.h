#pragma once

#include "common/shared_outcome.h"
#include "device_tools/serial/serial_device_service.h"
#include "device_tools/serial/serial_port_info.h"
#include "embedded/catalog/embedded_catalog.h"
#include "embedded/catalog/embedded_catalog_source.h"
#include "embedded/controller/embedded_provided_firmware.h"
#include "embedded/flash/firmware_flash_progress.h"
#include "embedded/flash/flash_engine.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

// The three steps of the flash flow.
enum class EmbeddedFlashStep { connect, firmware, flash };
// "EmbeddedFlashStep.connect" and so on.
QString embeddedFlashStepText(EmbeddedFlashStep step);

// The state behind the flash flow of one board product: the serial port (listed, and
// watched while the connect step shows), the firmware choice (catalog firmware, local
// image file, or firmware handed in), the transfer speed, and one run at a time with
// its stage, progress, failure and a bounded log. `changed` fires after every change a
// screen may show, and only then.
class EmbeddedFlashController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isFlashing READ isFlashing NOTIFY changed)
    Q_PROPERTY(bool isLoadingPorts READ isLoadingPorts NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QStringList logs READ logs NOTIFY changed)
    Q_PROPERTY(bool canAdvance READ canAdvance NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds kPortMonitorInterval{2000};
    static constexpr std::chrono::milliseconds kPortListingLimit{5000};
    static constexpr int kMaxLogLines = 500;

    EmbeddedFlashController(std::shared_ptr<EmbeddedCatalogSource> catalogSource,
                            std::shared_ptr<SerialDeviceService> serialDeviceService,
                            std::shared_ptr<EmbeddedFlashEngineRegistry> flashEngines, EmbeddedProductPtr product,
                            QObject *parent = nullptr);
    ~EmbeddedFlashController() override;

    const EmbeddedProductPtr &product() const { return product_; }

    // Ports.
    void startPortMonitor();
    void stopPortMonitor();
    // Lists the ports (at most 5 s); a call while a listing runs joins that listing.
    QCoro::Task<> refreshPorts();
    void selectPort(const SerialPortInfo &port);
    const QList<SerialPortInfo> &ports() const { return ports_; }
    const std::optional<SerialPortInfo> &selectedPort() const { return selectedPort_; }
    bool isLoadingPorts() const { return isLoadingPorts_; }
    const std::optional<QString> &portError() const { return portError_; }
    bool isPortMonitorRunning() const { return portMonitor_ != nullptr; }

    // Firmware choice.
    void selectTarget(const EmbeddedFlashTargetPtr &target);
    void selectFirmware(const EmbeddedFirmwarePtr &firmware);
    void useLocalFirmware(const QString &path);
    void clearLocalFirmware();
    void setLocalOffset(qint64 offset);
    void setLocalChip(EmbeddedChipFamily chip);
    void clearProvidedFirmware();
    const EmbeddedFlashTargetPtr &selectedTarget() const { return selectedTarget_; }
    const EmbeddedFirmwarePtr &selectedFirmware() const { return selectedFirmware_; }
    const std::optional<QString> &localFirmwarePath() const { return localFirmwarePath_; }
    EmbeddedChipFamily localChip() const { return localChip_; }
    qint64 localOffset() const { return localOffset_; }
    const std::optional<EmbeddedProvidedFirmware> &providedFirmware() const { return providedFirmware_; }

    // Chip and transfer speed.
    std::optional<EmbeddedChipFamily> effectiveChip() const;
    int transferBaudRate() const;
    int defaultTransferBaudRate() const;
    void setTransferBaudRate(int rate);

    // Steps.
    EmbeddedFlashStep step() const { return step_; }
    bool canAdvance() const;
    void goToStep(EmbeddedFlashStep step);
    void nextStep();
    void previousStep();

    // A run; the outcome is in stage(), errorMessage() and logs().
    QCoro::Task<> startFlash();
    // Flashes firmware handed in by another part and gives a sentence on the outcome;
    // the earlier firmware choice is restored afterwards.
    QCoro::Task<QString> flashProvided(EmbeddedProvidedFirmware firmware);

    bool isFlashing() const { return isFlashing_; }
    const std::optional<FirmwareFlashStage> &stage() const { return stage_; }
    const std::optional<FirmwareFlashStage> &lastActiveStage() const { return lastActiveStage_; }
    double progress() const { return progress_; }
    const std::optional<QString> &errorMessage() const { return errorMessage_; }
    QStringList logs() const { return logs_; }

    // Stops the monitor and ends a run under way as failed (callers waiting on it
    // complete). Called by the destructor too.
    void dispose();

    // The message a run ends with when the flow is closed while it runs.
    static QString cancelledMessage();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> runRefresh(std::shared_ptr<SharedOutcome<NoValue>> outcome);
    QCoro::Task<> refreshPortsOnce();
    static bool samePorts(const QList<SerialPortInfo> &a, const QList<SerialPortInfo> &b);
    bool autoSelectPort();
    QCoro::Task<EmbeddedFlashJob> buildJob(SerialPortInfo port);
    // Follows the engine's events until the stream ends, fails, or the run is abandoned.
    QCoro::Task<> followRun(std::shared_ptr<EmbeddedFlashEngine> engine, EmbeddedFlashJob job,
                            std::shared_ptr<SharedOutcome<NoValue>> runEnd);
    void applyProgress(const FirmwareFlashProgress &event);
    void failFlash(const QString &message);
    void log(const QString &line);
    void logSegment(const QString &name, qint64 offset, const QByteArray &bytes);
    bool isEspChip(std::optional<EmbeddedChipFamily> chip) const;
    void notify() { Q_EMIT changed(); }

    EmbeddedProductPtr product_;
    std::shared_ptr<EmbeddedCatalogSource> catalogSource_;
    std::shared_ptr<SerialDeviceService> serialDeviceService_;
    std::shared_ptr<EmbeddedFlashEngineRegistry> flashEngines_;

    EmbeddedFlashStep step_ = EmbeddedFlashStep::connect;
    QList<SerialPortInfo> ports_;
    std::optional<SerialPortInfo> selectedPort_;
    bool isLoadingPorts_ = false;
    std::optional<QString> portError_;
    std::unique_ptr<QTimer> portMonitor_;
    quint64 portRefreshGeneration_ = 0;
    std::shared_ptr<SharedOutcome<NoValue>> refreshInFlight_;

    EmbeddedFlashTargetPtr selectedTarget_;
    EmbeddedFirmwarePtr selectedFirmware_;
    std::optional<QString> localFirmwarePath_;
    EmbeddedChipFamily localChip_ = EmbeddedChipFamily::esp32;
    qint64 localOffset_ = 0;
    std::optional<EmbeddedProvidedFirmware> providedFirmware_;
    std::optional<int> selectedTransferBaudRate_;

    bool isFlashing_ = false;
    std::optional<FirmwareFlashStage> stage_;
    std::optional<FirmwareFlashStage> lastActiveStage_;
    double progress_ = 0.0;
    std::optional<QString> errorMessage_;
    QStringList logs_;
    // The run under way: settled when the engine's stream ends or fails, when the run
    // is over, or by dispose(); every wait of the run ends with it.
    std::shared_ptr<SharedOutcome<NoValue>> runEnd_;
    bool disposed_ = false;
};
