#pragma once

#include <QString>

#include <map>
#include <optional>

// One archive of a component for one platform.
struct RuntimePackage {
    QString url;
    qint64 size = 0;          // archive bytes; 0: not given
    qint64 installedSize = 0; // unpacked bytes; 0: not given
    QString sha256;           // lower-case hex; empty: not verified
    QString format = QStringLiteral("zip");
    bool nativeVerified = false;

    // The package lies on the local disk (a file URI) and is installed without download.
    bool isBundled() const;
};

struct RuntimeComponent {
    QString name;
    QString version;
    QString series;
    std::map<QString, RuntimePackage> platforms; // by platform identifier

    const RuntimePackage *package(const QString &platformId) const;
};

// The manifest of runtime components, local ("manifest.json") or remote, same format.
struct RuntimeManifest {
    int schemaVersion = 1;
    std::map<QString, RuntimeComponent> components;

    // Throws RuntimeManifestException for text that is not a JSON object or holds a
    // value of the wrong type.
    static RuntimeManifest parse(const QByteArray &text);

    const RuntimeComponent *component(const QString &name) const;
};

inline const QString leRobotRuntimeComponentName = QStringLiteral("lerobot-runtime");
