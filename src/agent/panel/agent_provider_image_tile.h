#pragma once

#include "agent/artifacts/agent_provider_image_artifact.h"
#include "agent/panel/agent_image_fetch.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One picture of an image-generation call: it fetches the artifact's bytes through the
// same capped download as copy and save, decodes them off the UI thread and paints
// them cropped to cover its box (or fitted whole); it also copies the picture to the
// clipboard and saves it. A tile given `mirror` paints that tile's picture instead of
// fetching its own (the preview).
class AgentProviderImageTile : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY messageChanged)
    Q_PROPERTY(bool cover READ cover WRITE setCover NOTIFY coverChanged)
    Q_PROPERTY(AgentProviderImageTile *mirror READ mirror WRITE setMirror NOTIFY mirrorChanged)
    Q_PROPERTY(QString label READ label NOTIFY messageChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY stateChanged)
    Q_PROPERTY(bool copying READ copying NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    Q_PROPERTY(bool copied READ copied NOTIFY stateChanged)

public:
    explicit AgentProviderImageTile(QQuickItem *parent = nullptr);
    ~AgentProviderImageTile() override;

    QVariantMap message() const { return message_; }
    void setMessage(const QVariantMap &message);
    int index() const { return index_; }
    void setIndex(int index);
    bool cover() const { return cover_; }
    void setCover(bool cover);
    AgentProviderImageTile *mirror() const { return mirror_; }
    void setMirror(AgentProviderImageTile *mirror);
    QString label() const { return artifact_ ? artifact_->title : QString(); }
    bool loading() const { return loading_; }
    bool hasImage() const { return !shownImage().isNull(); }
    bool copying() const { return copying_; }
    bool saving() const { return saving_; }
    bool copied() const { return copied_; }
    const QImage &image() const { return image_; }

    Q_INVOKABLE void copy();
    Q_INVOKABLE void save();

    void paint(QPainter *painter) override;

    // Test support: the download's limits (the product's by default).
    static void setFetchLimitsForTesting(std::optional<AgentImageFetchLimits> limits);

Q_SIGNALS:
    void messageChanged();
    void coverChanged();
    void mirrorChanged();
    void stateChanged();

private:
    void reload();
    QCoro::Task<> load(quint64 generation);
    QCoro::Task<> copyNow();
    QCoro::Task<> saveNow();
    const QImage &shownImage() const;

    QVariantMap message_;
    int index_ = 0;
    bool cover_ = true;
    QPointer<AgentProviderImageTile> mirror_;
    std::optional<AgentProviderImageArtifact> artifact_;
    QImage image_;
    quint64 generation_ = 0;
    bool loading_ = false;
    bool copying_ = false;
    bool saving_ = false;
    bool copied_ = false;
};
