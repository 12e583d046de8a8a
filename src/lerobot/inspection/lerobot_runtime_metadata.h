#pragma once

#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

// What the runtime's "orvexdeck-runtime.json" says its build verified.
struct LeRobotRuntimeMetadata {
    std::optional<QString> runtimeVersion; // trimmed, absent when empty
    QSet<QString> cliConfigurations;
    QSet<QString> pythonApis;
    QSet<QString> hardwareProfiles;
    QSet<QString> imports;
    QSet<QString> skippedImports;
    QMap<QString, bool> optionalImports;
    bool skippedCliVerifier = false;
    bool portable = false;
    QString opencv;
    QString videoCodec;
    QString videoBackend;

    bool hasH264() const;
    // The minimum this application needs of a runtime.
    bool meetsContract() const;
    bool smolVlaAvailable() const;
};

// Nothing when the file is missing, unreadable or not a JSON object.
std::optional<LeRobotRuntimeMetadata> readLeRobotRuntimeMetadata(const QString &runtimeRoot);
