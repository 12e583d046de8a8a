#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// One board product's project copy on the desktop: the only way the board agent's local
// tools turn a path the model wrote into a file-system path. Every path is resolved
// against the folder and refused when its real location (links resolved) would leave it.
class AgentEmbeddedWorkspace {
public:
    // root is held as given; open() passes it with every link resolved.
    AgentEmbeddedWorkspace(QString root, QString product);

    const QString &root() const { return root_; }
    const QString &product() const { return product_; }

    // <home>/.orvexdeck/embedded/workspaces; home is HOME, else USERPROFILE, else the
    // temporary folder.
    static QString defaultRoot();

    // Creates base/product/name when missing and gives the workspace of its resolved
    // folder. product must be a plain id and name a single folder name: both become
    // path components, so anything else is refused.
    static QCoro::Task<AgentEmbeddedWorkspace> open(QString product, QString name, QString base = defaultRoot());

    // True for an id usable as one folder name: letters, digits, ".", "_", "-", and not
    // "." or "..".
    static bool isSafeComponent(const QString &name);

    // The path relative to the root, for messages shown to the model.
    QString display(const QString &path) const;
    // An empty path is the root itself.
    QString resolveDirectory(const QString &path) const;
    QString resolveFile(const QString &path) const;

private:
    QString resolve(const QString &path) const;

    QString root_;
    QString product_;
};

struct OpenedWorkspace {
    AgentEmbeddedWorkspace workspace;
};

// The local mirror of a cloud build session: the folder "cloud-<sessionId>", where any
// path separator inside the session id becomes "-".
QCoro::Task<AgentEmbeddedWorkspace> openCloudMirror(QString product, QString sessionId,
                                                    QString base = AgentEmbeddedWorkspace::defaultRoot());
