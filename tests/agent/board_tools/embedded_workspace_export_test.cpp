// A board project packed as a ZIP file for the user, read back by the tools people open
// it with (zipinfo, unzip, Python's zipfile): which files go in under which names, in
// which order, compressed how and with which permission bits, and the two failures
// meant for the user.
#include "agent/board_tools/embedded_workspace_export.h"
#include "agent/board_tools/embedded_workspace_export_exception.h"
#include "agent/board_tools/embedded_workspace_zip.h"

#include "support/await_task.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates the missing parent folders and replaces an existing file. Without explicit permissions
// the file keeps the mode the system gives it. A failed ASSERT here leaves this helper only, and
// the calling test runs on with the failure recorded.
void writeProjectFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
    file.close();
    // Set after writing, because the mode of a newly created file is narrowed by the process's
    // umask, while this sets exactly the bits asked for.
    if (permissions)
        ASSERT_TRUE(file.setPermissions(permissions));
}

// One archive entry as the script reports it: mode holds the nine permission bits and compression
// the ZIP method number, where 8 is deflate.
struct UnzippedEntry {
    QString name;
    int mode = 0;
    int compression = 0;
    bool utf8Flag = false;
    QByteArray bytes;
};

// The archive as Python's zipfile reads it, entries in stored order.
QList<UnzippedEntry> unzipWithPython(const QString &zip)
{
    // The upper 16 bits of external_attr hold the Unix mode, and the mask drops the file type from
    // it. Flag 0x800 marks a name as UTF-8. The contents travel as base64 since JSON cannot carry
    // raw bytes, and json.dumps escapes non-ASCII names, so the output does not depend on the
    // console's encoding.
    const QString script = QStringLiteral(R"(
import base64, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    print(json.dumps([{"name": info.filename, "mode": (info.external_attr >> 16) & 0o777,
                       "compression": info.compress_type, "utf8": bool(info.flag_bits & 0x800),
                       "bytes": base64.b64encode(archive.read(info)).decode()} for info in archive.infolist()]))
)");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, zip});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QList<UnzippedEntry> entries;
    // The script prints once, at its end. If it fails there is nothing to parse and the list comes
    // back empty, so a caller has to check the size before taking an entry.
    for (const QJsonValue &value : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        const QJsonObject entry = value.toObject();
        entries.append(UnzippedEntry{entry.value(QStringLiteral("name")).toString(), entry.value(QStringLiteral("mode")).toInt(),
                                entry.value(QStringLiteral("compression")).toInt(), entry.value(QStringLiteral("utf8")).toBool(),
                                QByteArray::fromBase64(entry.value(QStringLiteral("bytes")).toString().toLatin1())});
    }
    return entries;
}

// Returns standard output alone. The exit code is handed over only when the caller passes a place
// for it.
QString runTool(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(EmbeddedWorkspaceExport, TheSkipListsCompareEveryPartExactly)
{
    struct Case {
        QString path;
        bool exported;
    };
    // Two kinds of name are told apart. A folder name such as "build" excludes a path wherever it
    // stands, even as the last part. A clutter name such as ".DS_Store" counts only as the last
    // part, so ".DS_Store/inside.txt" is kept. Case matters and beginnings do not match, hence
    // "Build", "builds" and ".gitignore" stay.
    const Case cases[] = {
        {QStringLiteral("main.ino"), true},
        {QStringLiteral("build"), false},
        {QStringLiteral("build/main.bin"), false},
        {QStringLiteral("src/lib/build/x.o"), false},
        {QStringLiteral("src/build"), false},
        {QStringLiteral("Build/keep.txt"), true},
        {QStringLiteral("builds/keep.txt"), true},
        {QStringLiteral(".orvexdeck/state"), false},
        {QStringLiteral(".orvexdeck-build/a.o"), false},
        {QStringLiteral(".orvexdeck-firmwares/fw.bin"), false},
        {QStringLiteral(".git/config"), false},
        {QStringLiteral(".vscode/settings.json"), false},
        {QStringLiteral(".idea/workspace.xml"), false},
        {QStringLiteral("__MACOSX/._main.ino"), false},
        {QStringLiteral(".DS_Store"), false},
        {QStringLiteral("sub/Thumbs.db"), false},
        {QStringLiteral("desktop.ini"), false},
        {QStringLiteral(".orvexdeck-session.json"), false},
        {QStringLiteral(".DS_Store/inside.txt"), true},
        {QStringLiteral("thumbs.db"), true},
        {QStringLiteral(".gitignore"), true},
    };
    // The function takes the path already split, so "src/lib/build/x.o" is judged as four parts.
    for (const Case &c : cases)
        EXPECT_EQ(EmbeddedWorkspaceZip::isExported(c.path.split(QLatin1Char('/'))), c.exported) << c.path.toStdString();
}

TEST(EmbeddedWorkspaceExport, PermissionBitsAreTheFilesOwnOnlyWhenItIsExecutable)
{
    // A mode with an execute bit is kept, cut to its nine permission bits: 0100755 loses the file
    // type and 04755 the set-user-id bit, and both give 0755. The modes without one become 0644,
    // so a private 0600 or read-only 0400 file is readable and writable after unpacking.
    const std::pair<int, int> cases[] = {{0755, 0755}, {0710, 0710}, {0600, 0644}, {0644, 0644}, {0100, 0100},
                                         {0400, 0644}, {0100755, 0755}, {04755, 0755}};
    for (const auto &[mode, stored] : cases)
        EXPECT_EQ(EmbeddedWorkspaceZip::storedPermissions(mode), stored) << std::oct << mode;
}

TEST(EmbeddedWorkspaceExport, TheZipHoldsTheKeptFilesSortedDeflatedWithUtf8NamesAndTheirModes)
{
    QTemporaryDir work;
    // The project folder is called "s1" while the archive is named "导出", so the entry names show
    // that the top folder comes from the name argument and not from the disk.
    const QString project = work.filePath(QStringLiteral("s1"));
    writeProjectFile(project + QStringLiteral("/main.ino"), "void setup() {}\nvoid loop() {}\n");
    writeProjectFile(project + QStringLiteral("/a/b/helper.h"), "#pragma once\n");
    writeProjectFile(project + QStringLiteral("/主程序.ino"), QByteArray("// 你好\n").repeated(50));
    writeProjectFile(project + QStringLiteral("/Build/keep.txt"), "capital B stays");
    writeProjectFile(project + QStringLiteral("/B.txt"), "B");
    writeProjectFile(project + QStringLiteral("/_.txt"), "_");
    writeProjectFile(project + QStringLiteral("/é.txt"), "e");
    writeProjectFile(project + QStringLiteral("/tools/flash.sh"), "#!/bin/sh\n",
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // Owner read, write and execute with group execute is 0710, an uneven mode that would show up
    // if executables were all stored as 0755.
    writeProjectFile(project + QStringLiteral("/tools/run"), "#!/bin/sh\n", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup);
    // Mode 0600 on disk. With no execute bit it is expected as 0644 in the archive.
    writeProjectFile(project + QStringLiteral("/secret.txt"), "only me", QFile::ReadOwner | QFile::WriteOwner);
    // Left out: build output at any depth, tool folders, clutter, links, empty folders.
    writeProjectFile(project + QStringLiteral("/build/main.bin"), "bin");
    writeProjectFile(project + QStringLiteral("/lib/x/build/y.o"), "o");
    // A plain file with a skipped folder's name is left out as well.
    writeProjectFile(project + QStringLiteral("/lib/build"), "a file named build");
    writeProjectFile(project + QStringLiteral("/.orvexdeck-firmwares/fw.bin"), "fw");
    writeProjectFile(project + QStringLiteral("/.git/HEAD"), "ref");
    writeProjectFile(project + QStringLiteral("/.DS_Store"), "ds");
    writeProjectFile(project + QStringLiteral("/lib/Thumbs.db"), "db");
    QDir().mkpath(project + QStringLiteral("/empty"));
    QTemporaryDir elsewhere;
    writeProjectFile(elsewhere.filePath(QStringLiteral("outside.txt")), "outside");
    // The target is real and readable, so the entry can be missing only because links are not
    // followed. The linked folder below checks the same for directories.
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("outside.txt")), project + QStringLiteral("/linked.txt")));
    ASSERT_TRUE(QFile::link(elsewhere.path(), project + QStringLiteral("/linked-folder")));

    // The folders "out/nested" do not exist yet, so writeZip has to create them. They lie beside
    // the project and not in it.
    const QString zip = work.filePath(QStringLiteral("out/nested/导出.zip"));
    const qint64 size = awaitTask(EmbeddedWorkspaceExport::writeZip(zip, QStringLiteral("导出"), project));
    EXPECT_EQ(size, QFileInfo(zip).size());

    const QList<UnzippedEntry> entries = unzipWithPython(zip);
    QStringList names;
    for (const UnzippedEntry &entry : entries)
        names.append(entry.name);
    // Comparing the whole list also proves that nothing from the left-out group got in. The order
    // is that of full paths: "B.txt" comes before "Build/keep.txt" because "." (0x2E) sorts below
    // "u" (0x75).
    EXPECT_EQ(names, (QStringList{QStringLiteral("导出/B.txt"), QStringLiteral("导出/Build/keep.txt"), QStringLiteral("导出/_.txt"),
                                  QStringLiteral("导出/a/b/helper.h"), QStringLiteral("导出/main.ino"),
                                  QStringLiteral("导出/secret.txt"), QStringLiteral("导出/tools/flash.sh"),
                                  QStringLiteral("导出/tools/run"), QStringLiteral("导出/é.txt"), QStringLiteral("导出/主程序.ino")}))
        << "code-unit order: capitals, then \"_\", lower case, U+00E9, U+4E3B";
    for (const UnzippedEntry &entry : entries) {
        SCOPED_TRACE(entry.name.toStdString());
        // Holds for the one-byte "B.txt" too, where deflating saves nothing: the method does not
        // depend on the size.
        EXPECT_EQ(entry.compression, 8) << "deflate";
        EXPECT_TRUE(entry.utf8Flag) << "names are marked UTF-8";
        // Cutting the top folder off the entry name leaves a path that starts with a slash,
        // "/a/b/helper.h" for example, which is appended to the project folder to find the source.
        QFile original(project + entry.name.mid(QStringLiteral("导出").size()));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        EXPECT_EQ(entry.bytes, original.readAll());
        // The files written without explicit permissions are expected as 0644 whatever mode the
        // system gave them, as long as it has no execute bit.
        const int expected = entry.name.endsWith(QStringLiteral("flash.sh")) ? 0755 : entry.name.endsWith(QStringLiteral("/run")) ? 0710 : 0644;
        EXPECT_EQ(entry.mode, expected) << std::oct << entry.mode;
    }

    int status = -1;
    runTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), zip}, &status);
    EXPECT_EQ(status, 0) << "unzip -t finds no error";
    // zipinfo prints modes as ls does: 0755 for flash.sh and 0710 for run. "-rw-------" would be
    // the private mode of secret.txt carried over unchanged.
    const QString listing = runTool(QStringLiteral("zipinfo"), {zip});
    EXPECT_TRUE(listing.contains(QStringLiteral("-rwxr-xr-x"))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("-rwx--x---"))) << listing.toStdString();
    EXPECT_FALSE(listing.contains(QStringLiteral("-rw-------"))) << listing.toStdString();
}

TEST(EmbeddedWorkspaceExport, AMissingOrEmptyFolderFailsForTheUserAndWritesNothing)
{
    QTemporaryDir work;
    const QString zip = work.filePath(QStringLiteral("out.zip"));
    const QString onlySkipped = work.filePath(QStringLiteral("skipped"));
    // The folder has files in it, but the skip lists drop both, so it counts as empty for the
    // export.
    writeProjectFile(onlySkipped + QStringLiteral("/.orvexdeck-firmwares/fw.bin"), "fw");
    writeProjectFile(onlySkipped + QStringLiteral("/.DS_Store"), "ds");
    const std::pair<QString, QString> cases[] = {
        {work.filePath(QStringLiteral("missing")), QStringLiteral("工程目录不存在，无法导出。")},
        {onlySkipped, QStringLiteral("工程里没有可导出的文件。")},
    };
    for (const auto &[folder, message] : cases) {
        try {
            awaitTask(EmbeddedWorkspaceExport::writeZip(zip, QStringLiteral("out"), folder));
            // Reached only when writeZip did not throw. It records the failure without leaving the
            // loop, so the other case still runs.
            ADD_FAILURE() << "no failure for " << folder.toStdString();
        } catch (const EmbeddedWorkspaceExportException &error) {
            EXPECT_EQ(error.message(), message);
            EXPECT_EQ(error.toString(), QStringLiteral("EmbeddedWorkspaceExportException(") + message + u')');
        }
        // Both cases aim at the same path, so a file left by either one would be noticed here.
        EXPECT_FALSE(QFileInfo::exists(zip));
    }
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files).size(), 0) << "no temporary file left";
}

TEST(EmbeddedWorkspaceExport, AnOutputInsideThePackedFolderIsReplacedAndNeverPackedIntoItself)
{
    QTemporaryDir work;
    writeProjectFile(work.filePath(QStringLiteral("main.ino")), "void loop() {}");
    const QString zip = work.filePath(QStringLiteral("project.zip"));
    // The target already exists inside the folder to be packed. The first export must replace it
    // without listing it, and the second does the same with a real archive in its place.
    writeProjectFile(zip, "an older export");
    awaitTask(EmbeddedWorkspaceExport::writeZip(zip, QStringLiteral("project"), work.path()));
    awaitTask(EmbeddedWorkspaceExport::writeZip(zip, QStringLiteral("project"), work.path()));
    const QList<UnzippedEntry> entries = unzipWithPython(zip);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().name, QStringLiteral("project/main.ino"));
    // Only the source and the archive may remain, so a working file left in the folder would fail
    // here.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files), (QStringList{QStringLiteral("main.ino"), QStringLiteral("project.zip")}));
}

TEST(EmbeddedWorkspaceExportTest, SuggestedNameIsTheTitleMadeSafeThenTheLocalDateAndTime)
{
    // The time is passed in, so the result does not depend on the clock. It also needs padding: 7
    // March, 9:05 becomes "20260307-0905".
    const QDateTime morning(QDate(2026, 3, 7), QTime(9, 5));
    // The title is trimmed first and then made safe character by character. " 串口:调试/v2? " loses
    // its outer blanks, and the colon, slash and question mark become one underscore each. Line
    // breaks and tabs inside are replaced likewise. A title of blanks falls back to "orvexcode",
    // but "///" is not blank and gives three underscores.
    const std::pair<QString, QString> cases[] = {
        {QString(), QStringLiteral("orvexcode-20260307-0905.zip")},
        {QStringLiteral("   "), QStringLiteral("orvexcode-20260307-0905.zip")},
        {QStringLiteral("///"), QStringLiteral("___-20260307-0905.zip")},
        {QStringLiteral(" 串口:调试/v2? "), QStringLiteral("串口_调试_v2_-20260307-0905.zip")},
        {QStringLiteral("a\\b*c\"d<e>f|g"), QStringLiteral("a_b_c_d_e_f_g-20260307-0905.zip")},
        {QStringLiteral("第一行\n第二行"), QStringLiteral("第一行_第二行-20260307-0905.zip")},
        {QStringLiteral("tab\there"), QStringLiteral("tab_here-20260307-0905.zip")},
    };
    for (const auto &[title, expected] : cases)
        EXPECT_EQ(EmbeddedWorkspaceExport::suggestedFileName(title, morning), expected) << title.toStdString();
    EXPECT_EQ(EmbeddedWorkspaceExport::suggestedFileName(QStringLiteral("x"), QDateTime(QDate(2026, 12, 31), QTime(23, 59))),
              QStringLiteral("x-20261231-2359.zip"));
}

} // namespace
