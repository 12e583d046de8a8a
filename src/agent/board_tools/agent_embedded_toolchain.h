#pragma once

#include "agent/board_tools/agent_build_result.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>

// The local build path of the board agent: the board toolchain program in a private
// toolchain folder (bin/arduino-cli with its data, downloads and user folders). It
// finds the buildable projects of a folder, compiles one, and reads the flashable
// images and their offsets from the board package's upload command.
class AgentEmbeddedToolchain {
public:
    static constexpr std::chrono::seconds kCompileLimit{600};

    AgentEmbeddedToolchain(QString root, QString fqbn, std::chrono::milliseconds compileLimit = kCompileLimit);

    // A toolchain whose folder never holds the program: only project discovery is used.
    static AgentEmbeddedToolchain neverInstalled();

    const QString &root() const { return root_; }
    const QString &fqbn() const { return fqbn_; }

    // The program in the folder; when the folder has none, the one on PATH (except for
    // the never-installed toolchain); empty when there is none at all.
    QString executable() const;
    bool isInstalled() const;
    // Whether the chip package named by the last part of the board name is installed.
    bool supportsBoard() const;
    // The application's environment with the toolchain's three folders set.
    QProcessEnvironment environment() const;

    // The project folders directly inside folder, sorted by name: a folder holding
    // "<its name>.ino", or exactly one ".ino" file.
    static QStringList projectsIn(const QString &folder);

    // Never throws for a failed build: every failure is a failed result with its log.
    // A compiler still running at the limit is killed with its whole process group.
    QCoro::Task<AgentBuildResult> compile(QString buildFolder, QString sketchFolder) const;

    // The role of an image by its file name's ending.
    static QString roleOf(const QString &fileName);

private:
    struct UploadImage {
        qint64 offset;
        QString path;
    };
    QCoro::Task<QList<UploadImage>> uploadOffsets(QString sketchFolder) const;
    static QList<AgentBuildArtifact> artifactsIn(const QString &buildFolder, const QString &sketchFolder,
                                                 const QList<UploadImage> &images);

    QString root_;
    QString fqbn_;
    std::chrono::milliseconds compileLimit_;
    bool searchesPath_ = true;
};
