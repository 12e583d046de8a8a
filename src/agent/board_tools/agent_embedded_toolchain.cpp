/*
 * Runs arduino-cli to compile a sketch and works out which produced images belong at which flash
 * offsets. compile() first checks that the program and the chip's libraries are present, then runs
 * the compiler, then asks the same program for its upload properties, and finally matches the
 * images named there with files in the build folder. Expected failures come back as text in the
 * result's log and are not thrown. Both runs use one environment that points the program at the
 * data, download and user folders under the toolchain root.
 */
#include "agent/board_tools/agent_embedded_toolchain.h"

#include "agent/board_tools/agent_toolchain_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString kProgram = QStringLiteral("arduino-cli");

QString lossyText(const QByteArray &bytes) { return QString::fromUtf8(bytes); }

} // namespace

AgentEmbeddedToolchain::AgentEmbeddedToolchain(QString root, QString fqbn, std::chrono::milliseconds compileLimit)
    : root_(std::move(root)), fqbn_(std::move(fqbn)), compileLimit_(compileLimit)
{
}

AgentEmbeddedToolchain AgentEmbeddedToolchain::neverInstalled()
{
    // The placeholder root contains no program, and with the PATH search off an arduino-cli
    // installed elsewhere on the machine is not picked up either. compile() then stops at its
    // first check.
    AgentEmbeddedToolchain toolchain(QStringLiteral("cloud-tools-have-no-toolchain"), QString());
    toolchain.searchesPath_ = false;
    return toolchain;
}

QString AgentEmbeddedToolchain::executable() const
{
    // The copy under the root takes precedence over one on the PATH. With the search disabled its
    // path is returned even if no file is there, and findExecutable() gives an empty string on a
    // miss; isInstalled() covers both cases.
    const QString own = root_ + QStringLiteral("/bin/") + kProgram;
    if (QFileInfo(own).isFile() || !searchesPath_)
        return own;
    return QStandardPaths::findExecutable(kProgram);
}

bool AgentEmbeddedToolchain::isInstalled() const
{
    const QString program = executable();
    return !program.isEmpty() && QFileInfo(program).isFile();
}

bool AgentEmbeddedToolchain::supportsBoard() const
{
    // The chip is the last colon-separated part: "esp32:esp32:esp32s3" gives "esp32s3" and looks
    // for the folder "esp32s3-libs". The chip name must therefore stand last in the FQBN.
    const QString chip = fqbn_.section(QLatin1Char(':'), -1);
    if (chip.isEmpty())
        return false;
    return QFileInfo(root_ + QStringLiteral("/data/packages/esp32/tools/") + chip + QStringLiteral("-libs")).isDir();
}

QProcessEnvironment AgentEmbeddedToolchain::environment() const
{
    // Starts from the inherited environment and overrides just the three folders, so a program
    // found on the PATH also works with the packages under the root and not with the user's own
    // Arduino setup.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ARDUINO_DIRECTORIES_DATA"), root_ + QStringLiteral("/data"));
    environment.insert(QStringLiteral("ARDUINO_DIRECTORIES_DOWNLOADS"), root_ + QStringLiteral("/downloads"));
    environment.insert(QStringLiteral("ARDUINO_DIRECTORIES_USER"), root_ + QStringLiteral("/user"));
    return environment;
}

QStringList AgentEmbeddedToolchain::projectsIn(const QString &folder)
{
    QStringList projects;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QDir project(entry.absoluteFilePath());
        // A sketch named after its folder settles the matter, however many other .ino files lie
        // beside it.
        if (QFileInfo(project.filePath(entry.fileName() + QStringLiteral(".ino"))).isFile()) {
            projects << entry.absoluteFilePath();
            continue;
        }
        const QFileInfoList sketches =
            project.entryInfoList({QStringLiteral("*.ino")}, QDir::Files | QDir::Hidden, QDir::Unsorted);
        // Without such a sketch, a single .ino file still counts. With two or more it is unclear
        // which is the main one, so the folder is left out.
        if (sketches.size() == 1)
            projects << entry.absoluteFilePath();
    }
    std::sort(projects.begin(), projects.end(),
              [](const QString &a, const QString &b) { return QFileInfo(a).fileName() < QFileInfo(b).fileName(); });
    return projects;
}

QString AgentEmbeddedToolchain::roleOf(const QString &fileName)
{
    // Longest ending first: "x.ino.bootloader.bin" also ends with ".bin".
    static const std::pair<const char *, const char *> roles[] = {
        {".ino.bootloader.bin", "bootloader"},
        {".ino.partitions.bin", "partition-table"},
        {"boot_app0.bin", "otadata"},
        {".ino.bin", "app"},
    };
    for (const auto &[ending, role] : roles) {
        if (fileName.endsWith(QLatin1String(ending)))
            return QString::fromLatin1(role);
    }
    // Other files get this value too, for example "blink.ino.merged.bin", which matches none of
    // the endings.
    return QStringLiteral("unknown");
}

QCoro::Task<AgentBuildResult> AgentEmbeddedToolchain::compile(QString buildFolder, QString sketchFolder) const
{
    AgentBuildResult result;
    // Checked before anything is started, so that the user reads what to install and not a raw
    // process or compiler error.
    if (!isInstalled()) {
        result.log = QStringLiteral("编译工具链尚未安装。请先在产品页安装 ESP32 编译组件。");
        co_return result;
    }
    if (!supportsBoard()) {
        result.log = QStringLiteral("已安装的编译组件不含 ") + fqbn_
                     + QStringLiteral(" 所需的芯片库，无法编译本产品。请重新安装 ESP32 编译组件后再试。");
        co_return result;
    }
    QElapsedTimer clock;
    clock.start();
    AgentToolchainRun run;
    run.program = executable();
    run.arguments = {QStringLiteral("compile"), QStringLiteral("--fqbn"), fqbn_, QStringLiteral("--build-path"),
                     buildFolder, QStringLiteral("--warnings"), QStringLiteral("default"), sketchFolder};
    run.environment = environment();
    run.workingFolder = sketchFolder;
    run.limit = compileLimit_;
    auto running = runAgentToolchainProgram(std::move(run));
    const AgentToolchainOutcome outcome = co_await std::move(running);
    result.elapsedMs = clock.elapsed();
    if (outcome.kind == AgentToolchainOutcome::Kind::failedToStart) {
        result.log = QStringLiteral("无法启动编译器：") + outcome.errorText;
        co_return result;
    }
    if (outcome.kind == AgentToolchainOutcome::Kind::timedOut) {
        result.log = QStringLiteral("编译超时（10 分钟）。");
        co_return result;
    }
    // Standard output comes before standard error, whatever order the lines were written in. The
    // log is also kept on success, so warnings reach the caller.
    QStringList parts;
    for (const QByteArray &stream : {outcome.standardOutput, outcome.standardError}) {
        const QString text = lossyText(stream).trimmed();
        if (!text.isEmpty())
            parts << text;
    }
    result.log = parts.join(QLatin1Char('\n'));
    if (outcome.exitCode != 0) {
        // A failed result always carries some text, even if the compiler printed nothing.
        if (result.log.isEmpty())
            result.log = QStringLiteral("编译失败（退出码 %1）。").arg(outcome.exitCode);
        co_return result;
    }
    // The offsets need a second run of the program. If it fails the build still counts as
    // successful, and artifactsIn() falls back to the application image alone.
    auto offsets = uploadOffsets(sketchFolder);
    const QList<UploadImage> images = co_await std::move(offsets);
    result.success = true;
    result.artifacts = artifactsIn(buildFolder, sketchFolder, images);
    // Measured again so that the time includes the second run.
    result.elapsedMs = clock.elapsed();
    co_return result;
}

QCoro::Task<QList<AgentEmbeddedToolchain::UploadImage>> AgentEmbeddedToolchain::uploadOffsets(QString sketchFolder) const
{
    QList<UploadImage> images;
    AgentToolchainRun run;
    run.program = executable();
    run.arguments = {QStringLiteral("compile"), QStringLiteral("--fqbn"), fqbn_, QStringLiteral("--show-properties"),
                     sketchFolder};
    run.environment = environment();
    run.limit = compileLimit_;
    auto running = runAgentToolchainProgram(std::move(run));
    const AgentToolchainOutcome outcome = co_await std::move(running);
    // An empty list means that the offsets are unknown; the caller does not treat it as an error.
    if (outcome.kind != AgentToolchainOutcome::Kind::exited || outcome.exitCode != 0)
        co_return images;
    const QString prefix = QStringLiteral("tools.esptool_py.upload.pattern_args=");
    // Picks pairs of a hexadecimal offset and a quoted path: 0x8000
    // "/tmp/b/blink.ino.partitions.bin" yields 32768 and that path.
    static const QRegularExpression pair(QStringLiteral("(0x[0-9a-fA-F]+)\\s+\"([^\"]+)\""));
    for (const QString &line : lossyText(outcome.standardOutput).split(QLatin1Char('\n'))) {
        if (!line.startsWith(prefix))
            continue;
        auto matches = pair.globalMatch(line);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            bool ok = false;
            // mid(2) drops the "0x" prefix. A number too large for 64 bits clears ok, and that
            // pair is skipped.
            const qint64 offset = match.captured(1).mid(2).toLongLong(&ok, 16);
            if (ok)
                images.append(UploadImage{offset, match.captured(2)});
        }
        // Only the first line with this property is evaluated.
        break;
    }
    co_return images;
}

QList<AgentBuildArtifact> AgentEmbeddedToolchain::artifactsIn(const QString &buildFolder, const QString &sketchFolder,
                                                             const QList<UploadImage> &images)
{
    QList<AgentBuildArtifact> artifacts;
    const QDir build(buildFolder);
    for (const UploadImage &image : images) {
        // Only the last component: the pattern's paths point into the package folders.
        const QString name = QFileInfo(QString(image.path).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
        const QString candidate = build.filePath(name);
        // An image is accepted only if a file of that name lies in the build folder; the rest are
        // dropped, so the result can be shorter than the list of offsets.
        if (!name.isEmpty() && QFileInfo(candidate).isFile())
            artifacts.append(AgentBuildArtifact{image.offset, candidate, roleOf(name)});
    }
    if (!artifacts.isEmpty()) {
        // Puts the images in ascending flash order, 0x8000 before 0x10000; equal offsets keep the
        // order of the upload pattern.
        std::stable_sort(artifacts.begin(), artifacts.end(),
                         [](const AgentBuildArtifact &a, const AgentBuildArtifact &b) { return a.offset < b.offset; });
        return artifacts;
    }
    const QString named = build.filePath(QFileInfo(sketchFolder).fileName() + QStringLiteral(".ino.bin"));
    // Offset -1 marks a position that is not known. Only the application image is returned in this
    // case, first under the name derived from the sketch folder.
    if (QFileInfo(named).isFile())
        return {AgentBuildArtifact{-1, named, QStringLiteral("app")}};
    const QFileInfoList entries = build.entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        // Covers a sketch whose file name differs from its folder, which projectsIn() permits.
        // Bootloader and partition images do not end in ".ino.bin", so they cannot be mistaken for
        // the application.
        if (entry.fileName().endsWith(QStringLiteral(".ino.bin")))
            return {AgentBuildArtifact{-1, entry.absoluteFilePath(), QStringLiteral("app")}};
    }
    return {};
}
