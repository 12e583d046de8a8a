// The workspace's search and replace across the project, run with the device's own
// find and grep. Symbolic links below the root are not followed (grep -r), paths travel
// NUL-separated, and every value on a command line is quoted by shellQuote.
#include "code/code_workspace_session.h"

#include "code/code_atomic_upload.h"
#include "code/code_remote_paths.h"
#include "code/code_workspace_exception.h"
#include "code/code_workspace_session_gone.h"
#include "common/shell_quote.h"
#include "device_tools/ssh/ssh_exceptions.h"


using CodeWorkspaceSessionDetail::SessionGone;

namespace {

constexpr int kNameHitLimit = 80;
constexpr int kContentHitLimit = 160;
// Replacing asks the device for one name more than this, to tell a full list from a cut one.
constexpr int kReplaceFileLimit = 400;

// The name search has its own list of exclusions, which does not contain build, so a file there
// can be found by name but not by content.
const QString kContentExclusions = QStringLiteral(
    "--exclude-dir=.git --exclude-dir=node_modules --exclude-dir=.dart_tool --exclude-dir=build");

// The asterisks sit inside the quotes, so find expands them and not the shell: main becomes
// '*main*', matched without regard to case. Wildcards typed in the query keep their meaning for
// find. head -z counts NUL-ended names, matching -print0.
QString nameSearchCommand(const QString &root, const QString &query)
{
    return QStringLiteral("find ") + shellQuote(root) +
           QStringLiteral(" -type f ! -path '*/.git/*' ! -path '*/node_modules/*' ! -path '*/.dart_tool/*' -iname ") +
           shellQuote(u'*' + query + u'*') + QStringLiteral(" -print0 | head -z -n ") + QString::number(kNameHitLimit);
}

// grep -Z ends each file name with a NUL instead of ":", so a name holding ":" stays whole.
QString contentSearchCommand(const QString &root, const QString &query)
{
    // -F takes the query literally, -I passes over binary files, and "--" keeps a query that
    // begins with "-" from being read as an option. Each output line is the path, a NUL, the line
    // number, ":" and the text.
    return QStringLiteral("grep -rnIFZ ") + kContentExclusions + QStringLiteral(" -- ") + shellQuote(query) + u' ' +
           shellQuote(root) + QStringLiteral(" 2>/dev/null | head -n ") + QString::number(kContentHitLimit);
}

QString replaceListCommand(const QString &root, const QString &needle)
{
    // Asks for 401 names although 400 are processed; the extra one shows that more files matched
    // and lets replaceAll set truncated.
    return QStringLiteral("grep -rlIFZ ") + kContentExclusions + QStringLiteral(" -- ") + shellQuote(needle) + u' ' +
           shellQuote(root) + QStringLiteral(" 2>/dev/null | head -z -n ") + QString::number(kReplaceFileLimit + 1);
}

QList<CodeSearchMatch> buildHits(const QString &nameOutput, const QString &contentOutput)
{
    QList<CodeSearchMatch> hits;
    for (const QString &raw : nameOutput.split(QChar(0))) {
        const QString path = raw.trimmed();
        if (path.isEmpty())
            continue;
        const CodeSearchMatch hit{path, CodeSearchMatchKind::filename, std::nullopt, QString()};
        if (!hits.contains(hit))
            hits.append(hit);
    }
    for (const QString &line : contentOutput.split(u'\n')) {
        const qsizetype nul = line.indexOf(QChar(0));
        // Drops lines without a NUL as well as those whose path part is empty.
        if (nul <= 0)
            continue;
        const qsizetype colon = line.indexOf(u':', nul + 1);
        if (colon < 0)
            continue;
        bool numeric = false;
        // If the number can't be parsed, the hit is kept without a line number.
        const int number = line.mid(nul + 1, colon - nul - 1).toInt(&numeric, 10);
        const CodeSearchMatch hit{line.left(nul), CodeSearchMatchKind::content,
                                  numeric ? std::optional<int>(number) : std::nullopt, line.mid(colon + 1).trimmed()};
        if (!hits.contains(hit))
            hits.append(hit);
    }
    return hits;
}

// Occurrences counted from the start, each scan resuming after the previous match.
int countOccurrences(const QString &text, const QString &needle)
{
    // Counts the same non-overlapping matches that QString::replace changes: "aa" occurs twice in
    // "aaaa". The needle must not be empty, or the scan would never advance; replaceAll returns
    // early in that case.
    int count = 0;
    for (qsizetype at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + needle.size()))
        ++count;
    return count;
}

// Separates failures that concern a single file, which replaceAll counts and passes over, from
// those that end the whole run.
bool isTextOrTransferFailure(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CodeTextFormatException &) {
        return true;
    } catch (const SftpConnectionException &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

QCoro::Task<SshCommandResult> CodeWorkspaceSession::runCommand(QString command)
{
    // The local copy keeps the connection object alive across the await even if dispose() empties
    // connection_ meanwhile.
    const auto connection = connection_;
    if (!connection)
        throw SshConnectionException(QStringLiteral("设备工作区尚未连接。"));
    auto running = connection->runCommand(command);
    co_return co_await running;
}

// Runs the name search and then the content search. It sets searching_ rather than busy_, so
// guarded actions can still run meanwhile. Each await is followed by a check that the session
// still exists.
QCoro::Task<> CodeWorkspaceSession::search(QString query)
{
    const QString q = query.trimmed();
    if (!readyForAction())
        co_return;
    if (q.isEmpty()) {
        searchResults_.clear();
        searchError_.reset();
        notify();
        co_return;
    }
    QPointer<CodeWorkspaceSession> self(this);
    searching_ = true;
    searchError_.reset();
    notify();
    // A copy makes both commands search the same folder even if openRoot changes rootPath_ between
    // them.
    const QString root = rootPath_;
    std::exception_ptr failure;
    QList<CodeSearchMatch> hits;
    bool bothFailed = false;
    try {
        auto naming = runCommand(nameSearchCommand(root, q));
        const SshCommandResult names = co_await naming;
        if (!self)
            co_return;
        auto grepping = runCommand(contentSearchCommand(root, q));
        const SshCommandResult contents = co_await grepping;
        if (!self)
            co_return;
        hits = buildHits(names.stdoutText, contents.stdoutText);
        // One working command is enough for a useful result. Both pipelines end in head, whose
        // status a shell reports by default, so a grep without matches isn't an error by itself.
        bothFailed = names.exitCode != 0 && contents.exitCode != 0;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        searchResults_.clear();
        searchError_ = codeFailureText(failure);
    } else {
        searchResults_ = hits;
        if (bothFailed)
            searchError_ = QStringLiteral("设备未能完成文件搜索。");
    }
    searching_ = false;
    notify();
}

void CodeWorkspaceSession::clearSearch()
{
    // Returning here spares listeners a change signal when there is nothing to clear.
    if (searchResults_.isEmpty() && !searchError_)
        return;
    searchResults_.clear();
    searchError_.reset();
    notify();
}

// Lists the matching files with grep, then reads, rewrites and uploads them one by one. The
// session stays busy for the whole run, so guarded actions are refused until it ends. The returned
// summary holds the counts reached so far even if the run stops early.
QCoro::Task<CodeReplaceSummary> CodeWorkspaceSession::replaceAll(QString query, QString replacement)
{
    // Only the query is trimmed; spaces in the replacement are written as given.
    const QString needle = query.trimmed();
    CodeReplaceSummary summary;
    if (needle.isEmpty() || !readyForAction() || busy_)
        co_return summary;
    QPointer<CodeWorkspaceSession> self(this);
    beginBusy();
    const QString root = CodeRemotePaths::normalize(rootPath_);
    const auto sftp = sftp_;
    std::exception_ptr failure;
    try {
        auto listing = runCommand(replaceListCommand(root, needle));
        const SshCommandResult listed = co_await listing;
        // The throw leads to the outer catch, after which the check of self returns without
        // touching a member.
        if (!self)
            throw SessionGone();
        QStringList paths;
        for (const QString &raw : listed.stdoutText.split(QChar(0))) {
            const QString path = raw.trimmed();
            if (!path.isEmpty() && !paths.contains(path))
                paths.append(path);
        }
        if (paths.size() > kReplaceFileLimit) {
            paths = paths.mid(0, kReplaceFileLimit);
            summary.truncated = true;
        }
        for (const QString &path : std::as_const(paths)) {
            // Only files inside the project are rewritten, whatever the device printed.
            if (!CodeRemotePaths::isWithin(CodeRemotePaths::normalize(path), root)) {
                ++summary.skippedUnreadable;
                continue;
            }
            const int open = documentIndex(path);
            // Files with unsaved edits are left alone, since a rewrite on the device would clash
            // with the text in the editor.
            if (open >= 0 && documents_[open].dirty()) {
                ++summary.skippedUnsaved;
                continue;
            }
            // The failure is stored and judged after the try block, so the check for a deleted
            // session comes first.
            std::exception_ptr fileFailure;
            int count = 0;
            QString rewritten;
            try {
                auto reading = sftp->downloadBytes(path, CodeWorkspaceLimits::maxTextBytes);
                const QByteArray bytes = co_await reading;
                if (looksBinary(bytes)) {
                    ++summary.skippedUnreadable;
                    continue;
                }
                const QString text = decodeText(bytes);
                count = countOccurrences(text, needle);
                // The file may have changed since grep listed it; with no match left it isn't
                // written.
                if (count == 0)
                    continue;
                rewritten = text;
                rewritten.replace(needle, replacement);
                auto writing = CodeAtomicUpload::writeFile(sftp, path, rewritten.toUtf8());
                co_await writing;
            } catch (...) {
                fileFailure = std::current_exception();
            }
            if (!self)
                throw SessionGone();
            if (fileFailure) {
                // Any other exception ends the run, but files already rewritten stay changed and
                // counted.
                if (!isTextOrTransferFailure(fileFailure))
                    std::rethrow_exception(fileFailure);
                ++summary.skippedUnreadable;
                continue;
            }
            // The document list may have changed during the awaits, so the path is looked up again
            // instead of reusing the earlier index.
            const int after = documentIndex(path);
            if (after >= 0) {
                CodeWorkspaceDocument document = documents_[after];
                document.content = document.savedContent = rewritten;
                replaceDocument(after, document);
            }
            // Counted only once the upload has returned without an exception, so a failed write
            // adds nothing here.
            ++summary.filesChanged;
            summary.replacements += count;
        }
        // The old hits quote text that may no longer be in the files.
        searchResults_.clear();
        searchError_.reset();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return summary;
    if (failure)
        errorMessage_ = codeFailureText(failure);
    endBusy();
    co_return summary;
}
