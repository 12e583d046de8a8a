#pragma once

// A board agent's surface over a real chat session, the fake model service and the
// stand-in build service, with the embedded root in a scratch home folder, and the
// notices the panel shows read back from the toast layer.
#include "agent/session/session_test_support.h"

#include "agent/panel/agent_embedded_surface.h"
#include "agent/panel/agent_image_save_dialog.h"
#include "agent/panel/agent_panel_controller.h"
#include "fixtures/build_service/fake_build_service.h"
#include "ui/feedback/orvex_toasts.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

// A save dialog that records what it was asked and answers the path the test set (none:
// cancelled).
class RecordingSaveDialog : public AgentImageSaveDialog {
public:
    QCoro::Task<std::optional<QString>> chooseSavePath(QString title, QString suggestedName, QString extension) override
    {
        asked << (title + u'|' + suggestedName + u'|' + extension);
        co_return answer;
    }
    QStringList asked;
    std::optional<QString> answer;
};

// HOME points into the scratch folder for the test, so the embedded root lies there.
class ScopedHome {
public:
    explicit ScopedHome(const QString &home) : saved_(qgetenv("HOME")) { qputenv("HOME", home.toUtf8()); }
    ~ScopedHome() { qputenv("HOME", saved_); }

private:
    QByteArray saved_;
};

class BoardSurfaceTestBase : public ::testing::Test, public AgentSessionTestBase {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        home_.emplace(QDir(scratch.path()).canonicalPath());
        mirror_ = awaitTask(openCloudMirror(QStringLiteral("p1"), QStringLiteral("s1")));
    }
    void TearDown() override
    {
        OrvexToasts::instance()->setOverlay(nullptr);
        if (panel_)
            panel_->dispose();
        panel_.reset();
        holder_.clear();
        spinUntil([] { return false; }, 50); // lets the disposed sessions go
        home_.reset();
    }

    AgentEmbeddedSurfaceInputs inputs(const QString &key = QStringLiteral("embedded:p1:s1"),
                                      const QString &sessionId = QStringLiteral("s1"))
    {
        return AgentEmbeddedSurfaceInputs{
            .board = QStringLiteral("ESP32"),
            .cloud = AgentCloudBuildSession{service_.baseUrl(), sessionId, QStringLiteral("tok")},
            .conversationDirectory = {},
            .conversationKey = key,
            .onTitleChanged = [this](QString title) { titles_ << title; },
            .onDiscard = [this] { ++discards_; },
            .onFlashBuild = [this](QList<AgentBuildArtifact> artifacts) { return flashBuild(std::move(artifacts)); },
            .onNewConversation = {},
            .onShareFirmware = {},
            .workspace = *mirror_,
            .sessionOptions = options(),
        };
    }

    // What the boards screen does with a build's images: here it records them and says
    // how it went.
    virtual QCoro::Task<QString> flashBuild(QList<AgentBuildArtifact> artifacts)
    {
        flashed_.append(artifacts);
        co_return QStringLiteral("烧录完成");
    }

    AgentEmbeddedSurface *showAndConnect(AgentEmbeddedSurfaceInputs made)
    {
        holder_.show(std::move(made));
        AgentEmbeddedSurface *surface = holder_.surface();
        awaitTask(surface->session()->initialize());
        return surface;
    }

    // The panel over the surface, with toasts shown in a layer of their own.
    AgentPanelController *openPanel(AgentEmbeddedSurface *surface)
    {
        engine_.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine_);
        component.setData("import QtQuick\nItem { width: 400; height: 300 }", QUrl());
        overlay_.reset(qobject_cast<QQuickItem *>(component.create()));
        OrvexToasts::instance()->setOverlay(overlay_.get());
        panel_ = std::make_unique<AgentPanelController>();
        panel_->composerServices = [] { return AgentComposerServices{}; };
        panel_->setSurface(surface);
        panel_->setSession(surface->session());
        return panel_.get();
    }

    // The toast on screen: its text and whether it is an error.
    QString toast() const
    {
        QQuickItem *shown = OrvexToasts::instance()->current();
        return shown ? shown->property("message").toString() : QString();
    }
    bool toastIsError() const
    {
        QQuickItem *shown = OrvexToasts::instance()->current();
        return shown && shown->property("tone").toInt() == 3;
    }

    std::optional<ScopedHome> home_;
    std::optional<AgentEmbeddedWorkspace> mirror_;
    FakeBuildService service_;
    AgentEmbeddedSurfaceHolder holder_;
    QQmlEngine engine_;
    std::unique_ptr<QQuickItem> overlay_;
    std::unique_ptr<AgentPanelController> panel_;
    QStringList titles_;
    int discards_ = 0;
    QList<QList<AgentBuildArtifact>> flashed_;
};
