/*
 * Runs the tool calls of a board agent against one project copy: file reading and editing,
 * compiling, and flashing. A call enters through execute, is matched by name in dispatch, and
 * comes back as a result whose text is either the answer or the error sentence. Two pieces of
 * state link build and flash: the images of the last successful compile, which a write or edit
 * clears, and a list of firmware records mirrored in a manifest on disk. The record list is filled
 * lazily, so the coroutines that search it first await ensureFirmwareRecordsLoaded, while the
 * const methods work with whatever is loaded at that moment.
 */
#include "agent/board_tools/agent_embedded_tools.h"

#include "agent/board_tools/agent_embedded_tool_catalogue.h"
#include "agent/board_tools/agent_embedded_tool_exception.h"
#include "agent/board_tools/agent_firmware_texts.h"
#include "agent/board_tools/agent_workspace_exception.h"
#include "agent/records/agent_json.h"
#include "agent/remote_tools/agent_operation_cancelled.h"
#include "common/atomic_json_file.h"
#include "common/file_system_exception.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using Json = nlohmann::ordered_json;

// A required argument is a non-empty string.
QString required(const Json &arguments, const char *key)
{
    const Json *value = AgentJson::member(arguments, key);
    // A string of blanks passes this test, so build still has to trim its name argument and handle
    // an empty remainder.
    if (!value || !value->is_string() || value->get<std::string>().empty())
        throw AgentEmbeddedToolException(QStringLiteral("缺少参数 ") + QString::fromLatin1(key) + QStringLiteral("。"));
    return AgentJson::fromStd(value->get<std::string>());
}

// An optional string counts only when it is a non-empty string.
QString optional(const Json &arguments, const char *key)
{
    const Json *value = AgentJson::member(arguments, key);
    if (!value || !value->is_string())
        return {};
    return AgentJson::fromStd(value->get<std::string>());
}

// Reads the line number leniently, because a model may send it as a number or as text. 3.9 becomes
// 3 and " 12 " becomes 12, while "12abc", a boolean or a missing key gives no value.
std::optional<int> startLine(const Json &arguments)
{
    const Json *value = AgentJson::member(arguments, "start_line");
    if (!value)
        return std::nullopt;
    // The clamp comes before the cast because converting a double outside the range of int is
    // undefined behaviour; 1e12 ends up as 2147483647.
    if (value->is_number())
        return int(std::clamp(value->get<double>(), -2147483648.0, 2147483647.0));
    if (value->is_string()) {
        bool ok = false;
        const int parsed = AgentJson::fromStd(value->get<std::string>()).trimmed().toInt(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

// One decimal place, so 12340 ms is shown as 12.3.
QString seconds(qint64 milliseconds) { return QString::number(double(milliseconds) / 1000.0, 'f', 1); }

qint64 fileSize(const QString &path) { return QFileInfo(path).size(); }

} // namespace

// workspace_ takes a copy and files_ then takes the moved original. This relies on workspace_
// being declared before files_ in the class, since members are initialised in declaration order;
// swapping the declarations would copy from a moved-from object.
AgentEmbeddedTools::AgentEmbeddedTools(QString board, AgentFlashBuild flashBuild, AgentEmbeddedToolchain toolchain,
                                       AgentEmbeddedWorkspace workspace)
    : board_(std::move(board)), flashBuild_(std::move(flashBuild)), toolchain_(std::move(toolchain)),
      workspace_(workspace), files_(std::move(workspace))
{
}

// Each project is compiled with this same build folder. The firmware records therefore point at
// their own copies in the firmware store, not at files in here.
QString AgentEmbeddedTools::buildPath() const { return workspace_.root() + QStringLiteral("/.orvexdeck-build"); }

QString AgentEmbeddedTools::firmwareStorePath() const
{
    return workspace_.root() + QStringLiteral("/.orvexdeck-firmwares");
}

// Does not load the manifest itself: the flash entry names records only once
// ensureFirmwareRecordsLoaded or replaceFirmwareRecords has filled the list. The change is made on
// a local copy of the definitions.
QList<AgentToolDefinition> AgentEmbeddedTools::currentDefinitions() const
{
    QList<AgentToolDefinition> definitions = agentEmbeddedToolDefinitions();
    if (records_.isEmpty())
        return definitions;
    for (AgentToolDefinition &definition : definitions) {
        if (definition.name == QLatin1String("flash"))
            definition.description = AgentFirmwareTexts::flashDescription(definition.description, records_);
    }
    return definitions;
}

QString AgentEmbeddedTools::describe() const
{
    Json sketches = Json::array();
    for (const QString &project : AgentEmbeddedToolchain::projectsIn(workspace_.root()))
        sketches.push_back(QFileInfo(project).fileName().toStdString());
    // ordered_json keeps the keys in the order written here, so the prompt text has a stable
    // layout.
    const Json description{{"target", "embedded"},
                           {"product", workspace_.product().toStdString()},
                           {"board", board_.toStdString()},
                           {"sketches", std::move(sketches)},
                           {"note", "代码在本机的工程副本里，不在设备上。编译后用 flash 写入开发板。"}};
    return AgentJson::fromStd(description.dump(2));
}

// readWorkspaceFile also goes through this virtual method, so an override serves the preview as
// well as the agent's own calls. Such an override can still reach the local path through the
// protected executeLocally.
QCoro::Task<AgentToolResult> AgentEmbeddedTools::execute(AgentToolCall call, std::shared_ptr<CancelSignal>)
{
    auto running = executeLocally(std::move(call));
    co_return co_await std::move(running);
}

QCoro::Task<AgentToolResult> AgentEmbeddedTools::executeLocally(AgentToolCall call)
{
    // The result starts out as failed and keeps its own copy of the call. Success is set only
    // after dispatch has returned and its text has been capped, so each error path below needs to
    // fill in nothing but the output.
    AgentToolResult result{call, QString(), false, Json::object()};
    try {
        auto dispatching = dispatch(call);
        const QString text = co_await std::move(dispatching);
        result.output = AgentEmbeddedFileTools::capOutput(text);
        result.success = true;
    } catch (const AgentOperationCancelled &) {
        // Rethrown ahead of the other handlers, because the catch-all below would otherwise turn
        // the user's stop into an ordinary failed result.
        throw;
    } catch (const OrvexException &error) {
        // The guard's refusal, a tool's own failure and file-system errors all carry a
        // complete sentence for the model.
        result.output = error.message();
    } catch (...) {
        result.output = QStringLiteral("工具执行失败：工具没有正常完成。");
    }
    co_return result;
}

QCoro::Task<QString> AgentEmbeddedTools::dispatch(AgentToolCall call)
{
    // These references point into the call parameter, which lives in the coroutine frame, so they
    // stay valid across the awaits below. Taking the call by reference instead would tie them to
    // the caller's object.
    const QString &name = call.name;
    const Json &arguments = call.arguments;
    if (name == QLatin1String("list_directory"))
        co_return files_.listDirectory(optional(arguments, "path"));
    if (name == QLatin1String("read_file")) {
        const QString path = required(arguments, "path");
        co_return files_.readFile(path, startLine(arguments));
    }
    if (name == QLatin1String("write_file")) {
        const QString path = required(arguments, "path");
        const QString content = required(arguments, "content");
        const QString answer = files_.writeFile(path, content);
        // Reached only when the write went through; a refused write throws first and leaves the
        // last build usable. After this, a flash without a name no longer picks images compiled
        // from the older source and turns to the firmware records.
        forgetLastBuild();
        co_return answer;
    }
    if (name == QLatin1String("edit_file")) {
        const QString path = required(arguments, "path");
        const QString oldString = required(arguments, "old_string");
        const QString newString = required(arguments, "new_string");
        const QString answer = files_.editFile(path, oldString, newString);
        forgetLastBuild();
        co_return answer;
    }
    if (name == QLatin1String("search_files")) {
        const QString query = required(arguments, "query");
        co_return files_.searchFiles(query, optional(arguments, "path"));
    }
    if (name == QLatin1String("find_files"))
        co_return files_.findFiles(required(arguments, "pattern"));
    if (name == QLatin1String("list_sketches")) {
        QStringList names;
        // The bare folder name is enough for a later build call, because resolveProject matches on
        // it as well as on the path relative to the workspace.
        for (const QString &project : AgentEmbeddedToolchain::projectsIn(workspace_.root()))
            names << QFileInfo(project).fileName();
        co_return names.isEmpty() ? QStringLiteral("工程副本中没有可编译的工程。") : names.join(QLatin1Char('\n'));
    }
    if (name == QLatin1String("build")) {
        const QString sketch = optional(arguments, "sketch");
        // Read before the compile starts, so a call without a name is refused at once and not
        // after a long build.
        const QString label = required(arguments, "name");
        auto building = build(sketch, label);
        co_return co_await std::move(building);
    }
    if (name == QLatin1String("flash")) {
        auto flashing = flash(optional(arguments, "name"));
        co_return co_await std::move(flashing);
    }
    if (name == QLatin1String("restore_factory"))
        throw AgentEmbeddedToolException(QStringLiteral("当前无法恢复出厂固件：没有已连接的开发板。"));
    throw AgentEmbeddedToolException(QStringLiteral("未知工具：") + name);
}

// Wraps the read in a made-up tool call, so the preview gets the same path checks, output cap and
// error sentences as the agent. A failed result is turned back into an exception carrying that
// sentence.
QCoro::Task<QString> AgentEmbeddedTools::readWorkspaceFile(QString path)
{
    AgentToolCall call;
    call.id = QStringLiteral("workspace-preview-") + QString::number(QDateTime::currentMSecsSinceEpoch() * 1000);
    call.name = QStringLiteral("read_file");
    call.arguments = Json{{"path", path.toStdString()}};
    auto reading = execute(std::move(call));
    const AgentToolResult result = co_await std::move(reading);
    if (!result.success)
        throw AgentEmbeddedToolException(result.output);
    co_return result.output;
}

void AgentEmbeddedTools::forgetLastBuild() { lastBuildArtifacts_.clear(); }

// Finds the folder to compile, from the most certain match to the loosest: the sole project, a
// project by name or relative path, a directory path, and last a path that repeats the workspace
// folder's own name. Returns no value when none of them fits; a path outside the workspace makes
// resolveDirectory throw instead.
std::optional<QString> AgentEmbeddedTools::resolveProject(const QString &sketch) const
{
    const QStringList projects = AgentEmbeddedToolchain::projectsIn(workspace_.root());
    QString wanted = sketch.trimmed();
    while (wanted.endsWith(QLatin1Char('/')))
        wanted.chop(1);
    // With a single project the requested name is not compared at all, so a missing or misspelt
    // sketch argument still builds it.
    if (projects.size() == 1)
        return projects.first();
    for (const QString &project : projects) {
        if (QFileInfo(project).fileName() == wanted || workspace_.display(project) == wanted)
            return project;
    }
    // An empty name gets this far when there are no projects or several, and resolves to the
    // workspace root itself.
    const QString direct = workspace_.resolveDirectory(wanted);
    if (QFileInfo(direct).isDir())
        return direct;
    // Accepts paths written from one level too high. In a workspace folder called demo,
    // "demo/blink" is retried as "blink", and plain "demo" becomes the root.
    const QString rootName = QFileInfo(workspace_.root()).fileName();
    QStringList parts = wanted.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first() == rootName) {
        const QString stripped = workspace_.resolveDirectory(parts.mid(1).join(QLatin1Char('/')));
        if (QFileInfo(stripped).isDir())
            return stripped;
    }
    return std::nullopt;
}

// Compiles the project, remembers its images for an unnamed flash, and stores them as a named
// record. A compile failure is returned as normal text with the log, so the model can read the
// errors and correct the source; only an unknown project throws here.
QCoro::Task<QString> AgentEmbeddedTools::build(QString sketch, QString name)
{
    const std::optional<QString> project = resolveProject(sketch);
    if (!project)
        throw AgentEmbeddedToolException(QStringLiteral("工程不存在：") + sketch + QStringLiteral("。先 list_sketches。"));
    auto compiling = toolchain_.compile(buildPath(), *project);
    const AgentBuildResult result = co_await std::move(compiling);
    const QString took = seconds(result.elapsedMs);
    if (!result.success) {
        // The images of an earlier success are dropped too, so an unnamed flash after a failed
        // compile does not write the previous program as if it were the current one.
        lastBuildArtifacts_.clear();
        lastBuildBytes_ = 0;
        co_return QStringLiteral("编译失败（") + took + QStringLiteral("s）。\n\n") + result.log;
    }
    lastBuildArtifacts_ = result.artifacts;
    // A compile without images creates no record, since there would be nothing to flash from it.
    if (result.artifacts.isEmpty())
        co_return QStringLiteral("编译成功（") + took + QStringLiteral("s），但未找到产出镜像，无法烧录。");
    qint64 total = 0;
    QStringList lines;
    for (const AgentBuildArtifact &artifact : result.artifacts) {
        const qint64 size = fileSize(artifact.file);
        total += size;
        // The offset is printed in hexadecimal: an image at 65536 appears as 0x10000.
        lines << QStringLiteral("  0x%1  %2  %3 字节").arg(QString::number(artifact.offset, 16), artifact.role).arg(size);
    }
    lastBuildBytes_ = total;
    QString label = name.trimmed();
    // Only a name made of blanks ends up empty here. The label then falls back to the project
    // folder's name, or to the product when the project is the workspace root, whose folder name
    // describes the workspace and not the sketch.
    if (label.isEmpty())
        label = *project == workspace_.root() ? workspace_.product() : QFileInfo(*project).fileName();
    auto recording = recordFirmware(label, result.artifacts, total);
    co_await std::move(recording);
    QString answer = QStringLiteral("编译成功（") + took + QStringLiteral("s），") + QString::number(result.artifacts.size())
                     + QStringLiteral(" 个镜像共 ") + QString::number(total) + QStringLiteral(" 字节，可以 flash：\n")
                     + lines.join(QLatin1Char('\n'));
    if (!result.log.isEmpty())
        answer += QStringLiteral("\n\n") + result.log;
    co_return answer;
}

QCoro::Task<> AgentEmbeddedTools::ensureFirmwareRecordsLoaded()
{
    if (recordsLoaded_)
        co_return;
    // Set before the file is opened, so a missing or unreadable manifest counts as loaded with no
    // records, and later calls do not read the disk again.
    recordsLoaded_ = true;
    QFile manifest(firmwareStorePath() + QStringLiteral("/manifest.json"));
    if (!manifest.open(QIODevice::ReadOnly))
        co_return;
    // With exceptions switched off, malformed JSON yields a discarded value instead of throwing,
    // and that value is what readAgentFirmwareRecords then receives.
    const Json list = Json::parse(manifest.readAll().toStdString(), nullptr, false);
    records_ = readAgentFirmwareRecords(list, firmwareStorePath());
}

// Swaps the list in memory and notifies the listener; the manifest on disk is not written here.
void AgentEmbeddedTools::replaceFirmwareRecords(QList<AgentFirmwareRecord> records)
{
    records_ = std::move(records);
    if (onFirmwareRecordsChanged)
        onFirmwareRecordsChanged();
}

// Writes the complete list each time, so it must run after records_ has been changed. The
// exception text shows the path relative to the workspace, while the full path travels in a
// separate field.
void AgentEmbeddedTools::persistFirmwareRecords() const
{
    Json list = Json::array();
    for (const AgentFirmwareRecord &record : records_)
        list.push_back(record.toJson());
    const QString path = firmwareStorePath() + QStringLiteral("/manifest.json");
    if (!AtomicJsonFile::save(path, list))
        throw FileSystemException(QStringLiteral("无法写入固件清单 %1。").arg(workspace_.display(path)), path,
                                  QString());
}

// Copies the images into a folder of their own and adds the record at the front, which keeps the
// list newest first. The copying is finished before the list and the manifest are touched, so a
// failed copy throws without leaving a record that points at missing images.
QCoro::Task<> AgentEmbeddedTools::recordFirmware(QString label, QList<AgentBuildArtifact> images, qint64 total)
{
    // Loading must come first: the label check needs the existing records, and saving an unloaded
    // list would overwrite the manifest with the new record alone.
    auto loading = ensureFirmwareRecordsLoaded();
    co_await std::move(loading);
    const auto taken = [this](const QString &candidate) {
        return std::any_of(records_.begin(), records_.end(),
                           [&](const AgentFirmwareRecord &record) { return record.label == candidate; });
    };
    // Labels are kept distinct because flash looks records up by name. If "blink" and "blink 2"
    // exist, a new "blink" is stored as "blink 3".
    if (taken(label)) {
        int number = 2;
        while (taken(label + QLatin1Char(' ') + QString::number(number)))
            ++number;
        label += QLatin1Char(' ') + QString::number(number);
    }
    AgentFirmwareRecord record;
    const QDateTime now = QDateTime::currentDateTime();
    record.id = AgentFirmwareRecord::newId(now);
    record.label = label;
    record.createdAt = QDateTime::fromMSecsSinceEpoch(now.toMSecsSinceEpoch());
    record.totalBytes = total;
    const std::optional<QString> folder = agentFirmwareStoreFolder(firmwareStorePath(), record.id);
    if (!folder || !QDir().mkpath(*folder))
        throw FileSystemException(QStringLiteral("无法创建固件文件夹。"), folder.value_or(firmwareStorePath()), QString());
    for (qsizetype position = 0; position < images.size(); ++position) {
        const AgentBuildArtifact &image = images[position];
        // The position prefix keeps two images with the same file name apart, for example
        // 0_app.bin and 1_app.bin.
        const QString name = QString::number(position) + QLatin1Char('_') + agentFirmwareSafeName(QFileInfo(image.file).fileName());
        const QString copy = *folder + QLatin1Char('/') + name;
        // QFile::copy refuses to overwrite an existing file, so a leftover at the target has to go
        // first.
        QFile::remove(copy);
        if (!QFile::copy(image.file, copy))
            throw FileSystemException(QStringLiteral("无法保存固件镜像 %1。").arg(QFileInfo(image.file).fileName()), copy,
                                      QString());
        record.artifacts.append(AgentBuildArtifact{image.offset, copy, image.role});
    }
    records_.prepend(record);
    persistFirmwareRecords();
    if (onFirmwareRecordsChanged)
        onFirmwareRecordsChanged();
}

// Removes the record from the list and the manifest before deleting its files. If the manifest
// cannot be saved, the exception leaves the images on disk. An unknown id changes nothing and does
// not notify the listener.
QCoro::Task<> AgentEmbeddedTools::deleteFirmwareRecord(QString id)
{
    auto loading = ensureFirmwareRecordsLoaded();
    co_await std::move(loading);
    const auto matches = [&id](const AgentFirmwareRecord &record) { return record.id == id; };
    if (std::none_of(records_.begin(), records_.end(), matches))
        co_return;
    records_.removeIf(matches);
    persistFirmwareRecords();
    // Only a plain id inside the store names a folder that may be deleted.
    if (const std::optional<QString> folder = agentFirmwareStoreFolder(firmwareStorePath(), id)) {
        // A symbolic link in place of the folder is left alone, so the recursive delete does not
        // start from a link's target.
        if (QFileInfo(*folder).isDir() && !QFileInfo(*folder).isSymLink())
            QDir(*folder).removeRecursively();
    }
    if (onFirmwareRecordsChanged)
        onFirmwareRecordsChanged();
}

// Tells which record a flash call would refer to, without loading anything, so the records should
// be loaded beforehand. A missing or non-text name is looked up as an empty one. The images of the
// last build are not considered here; confirmationPrompt checks those first.
std::optional<AgentFirmwareRecord> AgentEmbeddedTools::resolveFlashRecord(const AgentToolCall &call) const
{
    if (call.name != QLatin1String("flash"))
        return std::nullopt;
    const Json *name = AgentJson::member(call.arguments, "name");
    const QString wanted = name && name->is_string() ? agentNormalizedRecordName(AgentJson::fromStd(name->get<std::string>()))
                                                     : QString();
    return agentFirmwareRecordNamed(records_, wanted);
}

// This base version only checks that the image files are present and fetches nothing. One missing
// file is enough for false, and a record without images gives true.
QCoro::Task<bool> AgentEmbeddedTools::ensureArtifactsLocal(AgentFirmwareRecord record)
{
    for (const AgentBuildArtifact &artifact : record.artifacts) {
        if (!QFileInfo(artifact.file).isFile())
            co_return false;
    }
    co_return true;
}

// Chooses what to write: without a name the last build wins, otherwise the record list is
// searched. The same preference appears in confirmationPrompt, so both must change together or the
// user would confirm one firmware and flash another.
QCoro::Task<QString> AgentEmbeddedTools::flash(QString name)
{
    auto loading = ensureFirmwareRecordsLoaded();
    co_await std::move(loading);
    const QString wanted = agentNormalizedRecordName(name);
    if (wanted.isEmpty() && !lastBuildArtifacts_.isEmpty()) {
        for (const AgentBuildArtifact &artifact : lastBuildArtifacts_) {
            // The remembered paths may have gone stale since the compile, so all of them are
            // checked before the board is touched.
            if (!QFileInfo(artifact.file).isFile())
                throw AgentEmbeddedToolException(QStringLiteral("产物已不存在：") + artifact.file + QStringLiteral("。请重新编译。"));
        }
        // A separate copy, because another build or edit can change lastBuildArtifacts_ while this
        // coroutine is suspended.
        const QList<AgentBuildArtifact> images = lastBuildArtifacts_;
        auto flashing = flashBuild_(images);
        co_return co_await std::move(flashing);
    }
    const std::optional<AgentFirmwareRecord> record = agentFirmwareRecordNamed(records_, wanted);
    if (!record) {
        // The two messages separate a name that matches nothing from having nothing to flash at
        // all.
        if (!wanted.isEmpty())
            throw AgentEmbeddedToolException(QStringLiteral("固件列表中没有「") + wanted
                                             + QStringLiteral("」。用固件面板里显示的名称，或先 build。"));
        throw AgentEmbeddedToolException(
            QStringLiteral("没有可烧录的产物：本次会话还没有成功编译，固件列表也是空的。先 build 一次。"));
    }
    auto flashing = flashFirmwareRecord(record->id);
    co_return co_await std::move(flashing);
}

QCoro::Task<QString> AgentEmbeddedTools::flashFirmwareRecord(QString id)
{
    auto loading = ensureFirmwareRecordsLoaded();
    co_await std::move(loading);
    const auto found = std::find_if(records_.begin(), records_.end(),
                                    [&id](const AgentFirmwareRecord &record) { return record.id == id; });
    if (found == records_.end())
        throw AgentEmbeddedToolException(QStringLiteral("该固件记录不存在或已被清理。"));
    // Copied out of the list, because records_ may be changed or replaced during the flash and the
    // iterator would then be invalid.
    const AgentFirmwareRecord record = *found;
    for (const AgentBuildArtifact &artifact : record.artifacts) {
        if (!QFileInfo(artifact.file).isFile())
            throw AgentEmbeddedToolException(QStringLiteral("固件文件已丢失，无法烧录。"));
    }
    auto flashing = flashBuild_(record.artifacts);
    co_return co_await std::move(flashing);
}

// Words the question from the state at the time of asking, following the same choice as flash.
// restore_factory is answered first because all the texts below speak of flashing.
QString AgentEmbeddedTools::confirmationPrompt(const AgentToolCall &call) const
{
    if (call.name == QLatin1String("restore_factory"))
        return QStringLiteral("恢复出厂固件？开发板上现有的程序会被覆盖。");
    const Json *name = AgentJson::member(call.arguments, "name");
    const bool unnamed = !name || !name->is_string() || AgentJson::fromStd(name->get<std::string>()).trimmed().isEmpty();
    if (unnamed && !lastBuildArtifacts_.isEmpty())
        return QStringLiteral("把 %1 个镜像（共 %2）烧录到开发板？会先整片擦除，板上原有程序和数据都会清空。")
            .arg(lastBuildArtifacts_.size())
            .arg(AgentFirmwareTexts::bytes(lastBuildBytes_));
    if (const std::optional<AgentFirmwareRecord> record = resolveFlashRecord(call))
        return QStringLiteral("把固件「") + record->label + QStringLiteral("」（共 ")
               + AgentFirmwareTexts::bytes(record->totalBytes)
               + QStringLiteral("）烧录到开发板？会先整片擦除，板上原有程序和数据都会清空。");
    // Reached when neither a last build nor a matching record is known, so no name or size can be
    // given.
    return QStringLiteral("把编译产物烧录到开发板？");
}
