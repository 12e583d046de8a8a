#pragma once

#include "products/product_experience.h"
#include "products/unadapted/unadapted_experience.h"
#include "products/workbench/product_session_factory.h"

#include "support/unusable_ssh_connection.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <optional>

// Tool sessions that record when they are made and disposed, so tests see the
// workbench's order and that each is disposed exactly once.
class RecordingProductSessions : public ProductSessionFactory {
public:
    // The key stays empty for remote desktop, file transfer and completion.
    struct Made {
        WorkbenchDeviceLogin login;
        QString key; // preference or conversation key
    };

    QStringList events;
    // Keyed by session name, so a second session of the same name would replace the first entry;
    // use one recorder for each workbench.
    QHash<QString, Made> made;
    QHash<QString, int> disposals;
    QHash<QString, QObject *> objects;
    ProductSettingsLoader loader;
    QString codeRoot;
    QStringList agentFolders;
    bool failFolderChange = false;
    int initializations = 0;
    AgentSettings settings;

    ProductToolSession remoteDesktop(const WorkbenchDeviceLogin &login) override
    {
        return record(QStringLiteral("remote desktop"), login);
    }
    ProductToolSession fileTransfer(const WorkbenchDeviceLogin &login) override
    {
        return record(QStringLiteral("file transfer"), login);
    }
    ProductCodeWorkspaceSession codeWorkspace(const WorkbenchDeviceLogin &login, const QString &key) override
    {
        ProductCodeWorkspaceSession session;
        // Assigns only the base part, the object and its dispose callback; the members specific to
        // this session are filled in separately.
        static_cast<ProductToolSession &>(session) = record(QStringLiteral("code workspace"), login, key);
        // Reads the field when called, so a test can set the folder after the workbench is open.
        session.rootPath = [this] { return codeRoot; };
        return session;
    }
    ProductAgentSession agent(const WorkbenchDeviceLogin &login, const QString &key) override
    {
        ProductAgentSession session;
        static_cast<ProductToolSession &>(session) = record(QStringLiteral("agent"), login, key);
        // The body never suspends, so it finishes within the call. A co_await added here would
        // need the lambda to stay alive meanwhile, because the captured pointer lives in the
        // lambda and not in the coroutine.
        session.initialize = [this]() -> QCoro::Task<> {
            ++initializations;
            events << QStringLiteral("agent initialize");
            co_return;
        };
        session.settings = [this] { return settings; };
        session.changeWorkingDirectory = [this](QString path) -> QCoro::Task<bool> {
            // Noted before the possible throw, so a failed change still appears in the list.
            agentFolders << path;
            if (failFolderChange)
                throw std::runtime_error("device not connected");
            co_return true;
        };
        return session;
    }
    ProductToolSession codeCompletion(ProductSettingsLoader loadSettings) override
    {
        // Kept so that tests can call it themselves, even after the workbench is gone.
        loader = std::move(loadSettings);
        return record(QStringLiteral("completion"), {});
    }

    int totalDisposals() const
    {
        int sum = 0;
        // Iterating a QHash this way yields its values, here the count for each name.
        for (int count : disposals)
            sum += count;
        return sum;
    }

private:
    ProductToolSession record(const QString &name, const WorkbenchDeviceLogin &login, const QString &key = {})
    {
        events << name;
        made.insert(name, Made{login, key});
        auto *object = new QObject;
        object->setObjectName(name);
        objects.insert(name, object);
        return ProductToolSession{object, [this, name, object] {
                                      events << QStringLiteral("dispose ") + name;
                                      ++disposals[name];
                                      // Deleted at once and not with deleteLater(), so no event
                                      // flush is needed. A second call would delete it again, so
                                      // the owner must run this callback once.
                                      delete object;
                                  }};
    }
};

// A controller that records its disposal in the same list as the sessions, and what
// `probe` says at that moment.
class RecordingController : public ProductController {
public:
    RecordingController(QStringList *events, std::function<QString()> probe)
        : events_(events), probe_(std::move(probe))
    {
    }
    void dispose() override
    {
        *events_ << QStringLiteral("dispose controller") + (probe_ ? probe_() : QString());
    }

private:
    // Not owned: the list belongs to the recorder and must outlive the controller, which still
    // writes to it while being disposed.
    QStringList *events_;
    std::function<QString()> probe_;
};

// The fallback plug-in with a recording controller.
class RecordingExperience : public UnadaptedExperience {
public:
    explicit RecordingExperience(QStringList *events) : events_(events) {}
    std::unique_ptr<ProductController> createController(const ProductConnection &) const override
    {
        *events_ << QStringLiteral("controller");
        return std::make_unique<RecordingController>(events_, probe);
    }

    std::function<QString()> probe;

private:
    QStringList *events_;
};

// The hub's open login as the workbench sees it: handed around, never used or closed.
class HubLoginConnection : public UnusableSshConnection {
public:
    // The base is constructed before the counter is, so the callback must not run until
    // construction is finished.
    HubLoginConnection() : UnusableSshConnection([this] { ++closes; }) {}
    int closes = 0;
};
