#include "code/support/code_workspace_rig.h"

#include "code/code_atomic_upload.h"
#include "code/code_workspace_exception.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct Injection {
    const char *operation;
    int nth; // fail the nth call of operation within one write (1-based)
};

// Fails the listed calls of one write; deletes always succeed (so the temporary file
// can go), the rest follow the table.
std::function<bool(const QString &, const QString &)> failing(QList<Injection> plan, std::shared_ptr<QHash<QString, int>> counts)
{
    return [plan, counts](const QString &operation, const QString &) {
        const int n = ++(*counts)[operation];
        for (const Injection &injection : plan) {
            if (operation == QLatin1String(injection.operation) && n == injection.nth)
                return true;
        }
        return false;
    };
}

TEST(CodeAtomicUpload, EveryFailureLeavesTheOldOrNewContentAndNoTemporaryFile)
{
    CodeWorkspaceRig rig;
    const QString target = rig.put(QStringLiteral("main.py"), "v0");
    const QList<QList<Injection>> plans = {
        {},                                 // rename onto the target refused, aside and back in place
        {{"upload", 1}},                    // the bytes never arrive
        {{"rename", 2}},                    // target cannot be moved aside
        {{"rename", 3}},                    // new file cannot be put in place: the old comes back
        {{"rename", 3}, {"rename", 4}},     // and cannot come back either
        {{"canonicalize", 1}},              // the path is written as given
        {{"stat", 1}},                      // the mode is unknown
    };
    QRandomGenerator random(7);
    QByteArray current = "v0";
    for (int round = 1; round <= 1000; ++round) {
        const QList<Injection> plan = plans[random.bounded(int(plans.size()))];
        const QByteArray next = "v" + QByteArray::number(round);
        auto counts = std::make_shared<QHash<QString, int>>();
        rig.sftp->failWhen = failing(plan, counts);
        std::optional<QString> failure;
        try {
            awaitTask(CodeAtomicUpload::writeFile(rig.sftp, target, next));
        } catch (const OrvexException &error) {
            failure = error.message();
        }
        const bool restoreFailed = plan.size() == 2;
        if (restoreFailed) {
            ASSERT_EQ(failure, QStringLiteral("保存未完成，原文件已保留为同目录备份。"));
            // The previous file waits beside the target under its backup name; put it back
            // as the user would, so the next round starts from a whole file.
            const QStringList backups = rig.leftovers();
            ASSERT_EQ(backups.size(), 1);
            ASSERT_TRUE(backups.first().endsWith(QStringLiteral(".bak")));
            ASSERT_TRUE(QFile::rename(rig.path(backups.first()), target));
        } else {
            ASSERT_TRUE(rig.leftovers().isEmpty()) << round << " " << rig.leftovers().join(u',').toStdString();
        }
        const QByteArray now = rig.read(QStringLiteral("main.py"));
        const bool written = !failure;
        ASSERT_EQ(now, written ? next : current) << round;
        current = now;
    }
    rig.sftp->failWhen = nullptr;
}

TEST(CodeAtomicUpload, ReplacedFileKeepsItsModeAndALinkIsWrittenThrough)
{
    CodeWorkspaceRig rig;
    const QString script = rig.put(QStringLiteral("bin/run.sh"), "#!/bin/sh\n");
    ::chmod(QFile::encodeName(script), 0750);
    ASSERT_TRUE(QFile::link(script, rig.path(QStringLiteral("run-link"))));
    awaitTask(CodeAtomicUpload::writeFile(rig.sftp, rig.path(QStringLiteral("run-link")), "#!/bin/sh\necho hi\n"));
    const QFileInfo link(rig.path(QStringLiteral("run-link")));
    EXPECT_TRUE(link.isSymLink());
    EXPECT_EQ(rig.read(QStringLiteral("bin/run.sh")), QByteArray("#!/bin/sh\necho hi\n"));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(script), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0750u);
    EXPECT_TRUE(rig.leftovers(QStringLiteral("bin")).isEmpty());
    EXPECT_TRUE(rig.leftovers().isEmpty());
}

TEST(CodeAtomicUpload, SavesThroughTheWorkspaceFailAndRetryWithoutLeavingFiles)
{
    CodeWorkspaceRig rig;
    rig.put(QStringLiteral("a.txt"), "old");
    CodeWorkspaceSession &session = rig.started();
    const QString a = session.rootPath() + QStringLiteral("/a.txt");
    awaitTask(session.openFile(a));
    session.setAutoSave(false);
    session.updateDocument(a, QStringLiteral("new"));
    rig.sftp->failWhen = [](const QString &operation, const QString &) { return operation == u"upload"; };
    awaitTask(session.saveDocument(a));
    EXPECT_EQ(session.errorMessage(), QStringLiteral("注入的失败：upload"));
    EXPECT_TRUE(session.activeDocument()->dirty());
    rig.sftp->failWhen = nullptr;
    awaitTask(session.saveDocument(a));
    EXPECT_EQ(session.errorMessage(), std::nullopt);
    EXPECT_FALSE(session.activeDocument()->dirty());
    EXPECT_EQ(rig.read(QStringLiteral("a.txt")), QByteArray("new"));
    EXPECT_TRUE(rig.leftovers().isEmpty());
}

} // namespace
