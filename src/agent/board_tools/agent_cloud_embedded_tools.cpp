/*
 * Carries out the board agent's tool calls against a cloud session while keeping a local mirror of
 * its firmware records. execute sends workspace and build tools to the service; other calls run
 * through the base class once the mirror is refreshed, and a flash first gets its missing images
 * downloaded. The mirror merges the records on disk with the service's list and hands the result
 * to the base class. The listing and archive calls report trouble as exceptions, whereas session
 * tools turn an unusable answer into a failed result the model can read.
 */
#include "agent/board_tools/agent_cloud_embedded_tools.h"

#include "agent/board_tools/agent_cloud_workspace_exception.h"
#include "agent/records/agent_json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {

using Json = nlohmann::ordered_json;

// Keeps the call with its failure text, so the model sees what went wrong and the turn can go on.
AgentToolResult failedResult(const AgentToolCall &call, QString output)
{
    return AgentToolResult{call, std::move(output), false, Json::object()};
}

// The service's file listing; none when it is not one. A large project's listing takes
// long enough to decode that it is decoded on a worker.
std::optional<QList<AgentWorkspaceFile>> decodedWorkspaceListing(const QByteArray &body)
{
    const std::optional<Json> answer = AgentBuildService::tryDecode(body);
    const Json *files = answer ? AgentJson::member(*answer, "files") : nullptr;
    if (!files || !files->is_array())
        return std::nullopt;
    QList<AgentWorkspaceFile> entries;
    entries.reserve(qsizetype(files->size()));
    for (const Json &file : *files) {
        // One malformed entry is dropped without rejecting the whole listing.
        if (!file.is_object())
            continue;
        const Json *size = AgentJson::member(file, "size");
        // Any JSON number is accepted and cut to whole bytes, so 12.9 becomes 12; a missing or
        // non-numeric size becomes 0.
        entries.append(AgentWorkspaceFile{AgentJson::text(file, "path"),
                                          size && size->is_number() ? qint64(size->get<double>()) : 0});
    }
    return entries;
}

// Decides where a call runs: these names go to the service, and any other name is run locally. A
// new session tool must be added here, or it never reaches the service.
const QSet<QString> &sessionTools()
{
    static const QSet<QString> names{QStringLiteral("list_directory"), QStringLiteral("read_file"),
                                     QStringLiteral("write_file"),     QStringLiteral("edit_file"),
                                     QStringLiteral("search_files"),   QStringLiteral("find_files"),
                                     QStringLiteral("list_sketches"),  QStringLiteral("build")};
    return names;
}

// Writes beside the image and renames over it, so a broken write never leaves a
// partial image under the final name.
bool writeImage(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    const QString partial = path + QStringLiteral(".partial");
    QFile file(partial);
    // Writing fewer bytes than given counts as a failure, and the partial file is removed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        file.close();
        QFile::remove(partial);
        return false;
    }
    file.close();
    // QFile::rename does not replace an existing file, so the old image has to go first. If the
    // rename then fails, no image is left under the final name, and the next staging downloads it
    // again.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

} // namespace

// The base class gets a toolchain that is never installed, because builds go to the service here.
AgentCloudEmbeddedTools::AgentCloudEmbeddedTools(QUrl baseUri, QString board, QString localFirmwareDirectory,
                                                 AgentEmbeddedWorkspace mirror, AgentFlashBuild flashBuild,
                                                 QString sessionId, QString token, Limits limits)
    : AgentEmbeddedTools(std::move(board), std::move(flashBuild), AgentEmbeddedToolchain::neverInstalled(),
                         std::move(mirror)),
      service_(std::move(baseUri), std::move(token)), sessionId_(std::move(sessionId)),
      localFirmwareDirectory_(std::move(localFirmwareDirectory)), limits_(limits)
{
}

QCoro::Task<AgentToolResult> AgentCloudEmbeddedTools::execute(AgentToolCall call,
                                                              std::shared_ptr<CancelSignal> cancelSignal)
{
    if (sessionTools().contains(call.name)) {
        auto running = executeInSession(std::move(call), std::move(cancelSignal));
        co_return co_await std::move(running);
    }
    // The refresh comes before the flash record is resolved, so that a firmware known only to the
    // service is already among the base class's records.
    auto mirroring = mirrorFirmwares(cancelSignal);
    co_await std::move(mirroring);
    if (call.name == QLatin1String("flash")) {
        // A call that matches no record skips the download and still goes to the local tool, which
        // gives the answer.
        if (const std::optional<AgentFirmwareRecord> record = resolveFlashRecord(call)) {
            auto staging = stageRecordArtifacts(*record, cancelSignal);
            co_await std::move(staging);
        }
    }
    auto running = executeLocally(std::move(call));
    co_return co_await std::move(running);
}

QCoro::Task<AgentToolResult> AgentCloudEmbeddedTools::executeInSession(AgentToolCall call,
                                                                       std::shared_ptr<CancelSignal> cancelSignal)
{
    AgentBuildService::Request request;
    request.method = "POST";
    request.path = AgentBuildService::sessionPath(sessionId_) + QStringLiteral("/tools/") + call.name;
    // The service is always sent an object: arguments of any other JSON type are replaced by {}.
    request.body = QByteArray::fromStdString(AgentJson::dump(call.arguments.is_object() ? call.arguments : Json::object()));
    request.extraHeaders = {{"x-tool-call-id", call.id.toUtf8()}};
    request.limit = call.name == QLatin1String("build") ? limits_.build : limits_.tool;
    request.cancelSignal = cancelSignal;
    auto sending = service_.send(std::move(request));
    const TimedHttpOutcome outcome = co_await std::move(sending);
    // A missing answer becomes a failed result, but a fired stop leaves send as
    // AgentOperationCancelled and passes through to the caller.
    if (!outcome.answered())
        co_return failedResult(call, QStringLiteral("无法联系构建服务：") + AgentBuildService::unreachableReason(outcome));
    const std::optional<Json> answer = AgentBuildService::tryDecode(outcome.body);
    // Handled apart from the other statuses so the model learns which build to wait for. A body
    // that cannot be decoded, or has no buildId, shows "未知".
    if (outcome.status == 409) {
        const QString buildId = answer ? AgentJson::textForm(*answer, "buildId").value_or(QStringLiteral("未知"))
                                       : QStringLiteral("未知");
        co_return failedResult(call, QStringLiteral("该会话正在编译中（buildId ") + buildId + QStringLiteral("），请等它结束。"));
    }
    if (outcome.status != 200)
        co_return failedResult(call, AgentBuildService::statusMessage(outcome));
    // Tested after the status, so an error page that is not JSON is still reported with its
    // status.
    if (!answer)
        co_return failedResult(call, QStringLiteral("构建服务返回了无法解析的内容。"));
    // Refreshes the records before the model sees the answer, whether or not the build succeeded,
    // so a new firmware can be used by the very next call. A failed refresh does not spoil the
    // build's result, since mirrorFirmwares then falls back to the local records.
    if (call.name == QLatin1String("build")) {
        auto mirroring = mirrorFirmwares(cancelSignal);
        co_await std::move(mirroring);
    }
    // The service's text goes to the model as written, without the local cap.
    co_return AgentToolResult{call, AgentJson::textForm(*answer, "content").value_or(QString()),
                              AgentJson::isTrue(*answer, "success"), Json::object()};
}

QCoro::Task<> AgentCloudEmbeddedTools::ensureFirmwareRecordsLoaded()
{
    // There is no stop signal here, so just the listing limit bounds the wait.
    auto mirroring = mirrorFirmwares(nullptr);
    co_await std::move(mirroring);
}

QList<AgentFirmwareRecord> AgentCloudEmbeddedTools::localRecords() const
{
    QList<AgentFirmwareRecord> records;
    QFile manifest(localFirmwareDirectory_ + QStringLiteral("/manifest.json"));
    // A manifest that is missing or cannot be opened means no local records, not an error.
    if (!manifest.open(QIODevice::ReadOnly))
        return records;
    const Json list = Json::parse(manifest.readAll().toStdString(), nullptr, false);
    for (AgentFirmwareRecord &record : readAgentFirmwareRecords(list, localFirmwareDirectory_)) {
        // One missing image drops the whole record: with two of three files present it is left
        // out. A record without artifacts counts as complete, because all_of is true for an empty
        // range.
        const bool complete = std::all_of(record.artifacts.begin(), record.artifacts.end(),
                                          [](const AgentBuildArtifact &image) { return QFileInfo(image.file).isFile(); });
        if (complete)
            records.append(std::move(record));
    }
    return records;
}

// Starts from the complete records on disk and lays the service's list over them, so the service's
// copy wins for a shared id. With A and B on disk and B and C from the service, the result holds
// A, the service's B, and C. If there is no answer, another status than 200 or an undecodable
// body, the local records stand alone. A fired stop throws out of send and leaves the previous
// records in place.
QCoro::Task<> AgentCloudEmbeddedTools::mirrorFirmwares(std::shared_ptr<CancelSignal> cancelSignal)
{
    QList<AgentFirmwareRecord> merged = localRecords();
    AgentBuildService::Request request;
    request.path = AgentBuildService::sessionPath(sessionId_) + QStringLiteral("/firmwares");
    request.limit = limits_.listing;
    request.cancelSignal = cancelSignal;
    auto sending = service_.send(std::move(request));
    const TimedHttpOutcome outcome = co_await std::move(sending);
    const std::optional<Json> answer =
        outcome.answered() && outcome.status == 200 ? AgentBuildService::tryDecode(outcome.body) : std::nullopt;
    if (answer) {
        const Json *firmwares = AgentJson::member(*answer, "firmwares");
        if (firmwares && firmwares->is_array()) {
            // These records point into the mirror's store, where their images may not exist yet;
            // stageRecordArtifacts fetches them when they are needed.
            for (AgentFirmwareRecord &record : readAgentFirmwareRecords(*firmwares, firmwareStorePath())) {
                const auto same = std::find_if(merged.begin(), merged.end(),
                                               [&record](const AgentFirmwareRecord &kept) { return kept.id == record.id; });
                if (same != merged.end())
                    *same = std::move(record);
                else
                    merged.append(std::move(record));
            }
        }
    }
    // Newest first; records with equal times keep their merge order.
    std::stable_sort(merged.begin(), merged.end(), [](const AgentFirmwareRecord &a, const AgentFirmwareRecord &b) {
        return a.createdAt > b.createdAt;
    });
    // Replaces the whole list, so a record found in neither source disappears.
    replaceFirmwareRecords(std::move(merged));
}

// Downloads the record's missing images one at a time. The service addresses an image by its
// position, so the artifact order must stay as it was listed: with the second of three already on
// disk, the requests are for artifacts 0 and 2.
QCoro::Task<> AgentCloudEmbeddedTools::stageRecordArtifacts(AgentFirmwareRecord record,
                                                            std::shared_ptr<CancelSignal> cancelSignal)
{
    for (qsizetype position = 0; position < record.artifacts.size(); ++position) {
        const AgentBuildArtifact &image = record.artifacts[position];
        // Images already present are not fetched again, so staging that broke off resumes with the
        // ones still missing.
        if (QFileInfo(image.file).isFile())
            continue;
        AgentBuildService::Request request;
        request.path = AgentBuildService::sessionPath(sessionId_) + QStringLiteral("/firmwares/")
                       + QString::fromLatin1(QUrl::toPercentEncoding(record.id)) + QStringLiteral("/artifacts/")
                       + QString::number(position);
        request.limit = limits_.downloadSilence;
        request.limitKind = TimedHttpRequest::Limit::Idle;
        request.cancelSignal = cancelSignal;
        auto sending = service_.send(std::move(request));
        const TimedHttpOutcome outcome = co_await std::move(sending);
        if (!outcome.answered())
            throw AgentCloudWorkspaceException(QStringLiteral("无法从构建服务下载固件镜像：")
                                               + AgentBuildService::unreachableReason(outcome));
        // A refused image is skipped and stays missing while the rest are still tried. A normal
        // return therefore does not prove that every file exists.
        if (outcome.status != 200)
            continue;
        // The file was placed inside the mirror's store when the record was read.
        if (!writeImage(image.file, outcome.body))
            throw AgentCloudWorkspaceException(QStringLiteral("无法保存固件镜像 ") + QFileInfo(image.file).fileName()
                                               + QStringLiteral("。"));
    }
}

QCoro::Task<bool> AgentCloudEmbeddedTools::ensureArtifactsLocal(AgentFirmwareRecord record)
{
    // Staging works on a copy, because the record is still needed for the base class's check,
    // which gives the final answer. A download that gets no answer throws before that check.
    auto staging = stageRecordArtifacts(record);
    co_await std::move(staging);
    auto checking = AgentEmbeddedTools::ensureArtifactsLocal(std::move(record));
    co_return co_await std::move(checking);
}

// Common path of the two screen requests. The path is added straight after the session's, so it
// must begin with "/", and the body is returned undecoded.
QCoro::Task<QByteArray> AgentCloudEmbeddedTools::fetchForScreen(QString path, std::chrono::milliseconds limit,
                                                                TimedHttpRequest::Limit limitKind)
{
    AgentBuildService::Request request;
    request.path = AgentBuildService::sessionPath(sessionId_) + path;
    request.limit = limit;
    request.limitKind = limitKind;
    auto sending = service_.send(std::move(request));
    const TimedHttpOutcome outcome = co_await std::move(sending);
    if (!outcome.answered())
        throw AgentCloudWorkspaceException(QStringLiteral("无法联系构建服务：") + AgentBuildService::unreachableReason(outcome));
    if (outcome.status != 200)
        throw AgentCloudWorkspaceException(AgentBuildService::statusMessage(outcome));
    co_return outcome.body;
}

QCoro::Task<QList<AgentWorkspaceFile>> AgentCloudEmbeddedTools::listWorkspaceFiles()
{
    auto fetching = fetchForScreen(QStringLiteral("/files"), limits_.listing, TimedHttpRequest::Limit::WholeExchange);
    const QByteArray body = co_await std::move(fetching);
    // The task keeps its own copy of the body, so the worker does not depend on this coroutine's
    // locals.
    QFuture<std::optional<QList<AgentWorkspaceFile>>> decoding = QtConcurrent::run(decodedWorkspaceListing, body);
    std::optional<QList<AgentWorkspaceFile>> entries = co_await decoding;
    // An empty list is a valid answer for a project without files; none means the body was not a
    // listing.
    if (!entries)
        throw AgentCloudWorkspaceException(QStringLiteral("构建服务返回了无法解析的文件列表。"));
    co_return std::move(*entries);
}

QCoro::Task<QByteArray> AgentCloudEmbeddedTools::exportWorkspaceArchive()
{
    // An archive grows with the project, so a long download may go on as long as data keeps
    // arriving.
    auto fetching = fetchForScreen(QStringLiteral("/archive"), limits_.downloadSilence, TimedHttpRequest::Limit::Idle);
    co_return co_await std::move(fetching);
}
