#pragma once

#include "embedded/experience/workshop/embedded_workshop_panel_controller.h"
#include "embedded/catalog/embedded_catalog.h"
#include "embedded/workshop/workshop_cover_selection.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>


// The form that publishes a firmware to the workshop: the file, name and description,
// chip and offset, erase, the products it suits, one to six pictures and the 4:3 cover
// made from one of them. Every limit is checked before anything is sent; the pictures
// are sent as the bytes that passed the checks when they were picked.
class WorkshopUploadFormController : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(EmbeddedWorkshopPanelController *panel READ panel WRITE setPanel NOTIFY changed)
    Q_PROPERTY(QString payloadPath READ payloadPath NOTIFY changed)
    Q_PROPERTY(QString fileTitle READ fileTitle NOTIFY changed)
    Q_PROPERTY(QString nameText READ nameText WRITE setNameText NOTIFY changed)
    Q_PROPERTY(QString descriptionText READ descriptionText WRITE setDescriptionText NOTIFY changed)
    Q_PROPERTY(QString offsetText READ offsetText WRITE setOffsetText NOTIFY changed)
    Q_PROPERTY(bool erase READ erase WRITE setErase NOTIFY changed)
    Q_PROPERTY(int chipIndex READ chipIndex NOTIFY changed)
    Q_PROPERTY(QString chipId READ chipId NOTIFY changed)
    Q_PROPERTY(QVariantList chipEntries READ chipEntries CONSTANT)
    Q_PROPERTY(QVariantList compatibleProducts READ compatibleProductEntries NOTIFY changed)
    Q_PROPERTY(QStringList imagePaths READ imagePaths NOTIFY changed)
    Q_PROPERTY(bool canAddImage READ canAddImage NOTIFY changed)
    Q_PROPERTY(QString coverPath READ coverPath NOTIFY changed)
    Q_PROPERTY(QByteArray coverBytes READ coverBytes NOTIFY changed)
    // QML cannot read a QByteArray's size in compiled bindings.
    Q_PROPERTY(bool hasCover READ hasCover NOTIFY changed)
    Q_PROPERTY(bool coverGenerating READ coverGenerating NOTIFY changed)
    Q_PROPERTY(bool publishing READ publishing NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    explicit WorkshopUploadFormController(QObject *parent = nullptr);
    ~WorkshopUploadFormController() override;

    EmbeddedWorkshopPanelController *panel() const { return panel_; }
    // Takes the panel's shared file and name once.
    void setPanel(EmbeddedWorkshopPanelController *panel);

    QString payloadPath() const { return payloadPath_; }
    QString fileTitle() const;
    QString nameText() const { return nameText_; }
    void setNameText(const QString &text);
    QString descriptionText() const { return descriptionText_; }
    void setDescriptionText(const QString &text);
    QString offsetText() const { return offsetText_; }
    void setOffsetText(const QString &text);
    bool erase() const { return erase_; }
    void setErase(bool erase);
    int chipIndex() const;
    QString chipId() const;
    // [{label, value}] of every chip family in order.
    QVariantList chipEntries() const;
    QList<EmbeddedProductPtr> compatibleProducts() const;
    // [{id, title, selected}].
    QVariantList compatibleProductEntries() const;
    QStringList selectedProductIds() const;
    QStringList imagePaths() const { return imagePaths_; }
    bool canAddImage() const;
    QString coverPath() const { return coverPath_.value_or(QString()); }
    QByteArray coverBytes() const { return coverBytes_.value_or(QByteArray()); }
    bool hasCover() const { return coverBytes_ && !coverBytes_->isEmpty(); }
    bool coverGenerating() const { return coverGenerating_; }
    WorkshopCoverSelection coverSelection() const { return coverSelection_; }
    bool publishing() const { return publishing_; }
    QString errorText() const { return errorText_.value_or(QString()); }

    // The pickers' answers (an empty path or list: cancelled).
    Q_INVOKABLE void filePicked(const QString &path);
    Q_INVOKABLE void imagesPicked(const QStringList &paths);
    Q_INVOKABLE void removeImage(const QString &path);
    // The crop dialog's start for this picture: {focusX, focusY, zoom}.
    Q_INVOKABLE QVariantMap cropStartFor(const QString &path) const;
    // A confirmed crop dialog: the cover is made again from that picture.
    Q_INVOKABLE void coverFramed(const QString &path, double focusX, double focusY, double zoom);
    Q_INVOKABLE void chooseChip(int index);
    Q_INVOKABLE void setProductSelected(const QString &productId, bool selected);
    Q_INVOKABLE void publish();
    // The crop dialog's drag: the focus moves against the pointer by delta over the
    // magnified extent of the preview, kept within 0 to 1.
    Q_INVOKABLE static double draggedFocus(double focus, double delta, double zoom, double extent);
    Q_INVOKABLE void cancel();

    QCoro::Task<> addImages(QStringList paths);
    QCoro::Task<> rebuildCover(QString path, WorkshopCoverSelection selection);
    QCoro::Task<> publishNow();

Q_SIGNALS:
    void changed();

private:
    EmbeddedChipFamily chip() const;
    void ensureDefaults() const;
    void setError(std::optional<QString> text);

    QPointer<EmbeddedWorkshopPanelController> panel_;
    QString payloadPath_;
    QString nameText_;
    QString descriptionText_;
    QString offsetText_;
    bool erase_ = false;
    bool publishing_ = false;
    std::optional<QString> errorText_;
    mutable std::optional<EmbeddedChipFamily> chip_;
    mutable std::optional<QSet<QString>> selectedProductIds_;
    QStringList imagePaths_;
    QHash<QString, QByteArray> imageBytes_; // as checked when picked
    std::optional<QByteArray> coverBytes_;
    std::optional<QString> coverPath_;
    WorkshopCoverSelection coverSelection_;
    bool coverGenerating_ = false;
};
