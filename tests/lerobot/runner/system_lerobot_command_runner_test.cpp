/*
 * Drives the command runner with real processes and checks what a listener sees against what the
 * awaited result holds: text, order, masked secrets, exit codes and cancelling. Most runner tests
 * write a shell script into a temporary folder, start it with a recorder attached, let the event
 * loop run until the result arrives, then compare. A finished command's events open and close with
 * a status message, so its output is what lies between them. The masker and process listing tests
 * start no process and call their functions directly.
 */
#include "lerobot/runner/lerobot_command_exception.h"
#include "lerobot/runner/lerobot_output_masker.h"
#include "lerobot/runner/lerobot_process_tree.h"
#include "lerobot/runner/system_lerobot_command_runner.h"

#include "support/await_task.h"
#include "support/test_files.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Records every event of one command until it closes. It keeps copies, as a log that
// keeps its own text does: the runner may then reuse the memory of what it sent.
struct Recorded {
    // Held here so that the command lives as long as its record, even when a test keeps nothing
    // but the record.
    std::shared_ptr<LeRobotRunningCommand> command;
    QStringList events;
    bool closed = false;
};

// Connects after start() has returned, so it relies on the runner announcing nothing from inside
// start(). The tests that expect "已开始" as the first event would fail if that message were emitted
// earlier. Nothing may run the event loop between start() and the two connects.
std::shared_ptr<Recorded> startRecorded(const SystemLeRobotCommandRunner &runner, const LeRobotCommandSpec &spec)
{
    auto recorded = std::make_shared<Recorded>();
    recorded->command = runner.start(spec);
    // The lambdas take a raw pointer because a shared one would form a cycle: the record owns the
    // command, the command owns the connection, and the connection would own the record.
    QObject::connect(recorded->command.get(), &LeRobotRunningCommand::commandEvent,
                     [raw = recorded.get()](const LeRobotCommandEvent &event) {
                         // Building the string from pointer and size copies the characters.
                         // Assigning a QString would merely share its buffer.
                         raw->events << QString(event.text.constData(), event.text.size());
                     });
    QObject::connect(recorded->command.get(), &LeRobotRunningCommand::closed, [raw = recorded.get()] { raw->closed = true; });
    return recorded;
}

class RunnerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no script is written to a folder
    // that does not exist.
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    // A shell script run directly (the runner itself never uses a shell).
    LeRobotCommandSpec script(const QByteArray &body, LeRobotEnvironment environment = {})
    {
        // The counter gives task1.sh, task2.sh and so on, so a test that makes several scripts
        // does not overwrite one that may still be running.
        const QString path = folder_.filePath(QStringLiteral("task%1.sh").arg(++scripts_));
        writeTestFile(path, "#!/bin/sh\n" + body);
        // The file is started as the executable itself, so it needs the execute bit. Its
        // "#!/bin/sh" line then selects the interpreter.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The second field is the title that the status messages begin with, as in "测试任务 已开始". The
        // empty braces are the arguments.
        return {QStringLiteral("test.task"), QStringLiteral("测试任务"), path, {}, folder_.path(), std::move(environment)};
    }

    // Removes the folder and its scripts when the fixture is destroyed. The runner is declared
    // later and is therefore destroyed first.
    QTemporaryDir folder_;
    int scripts_ = 0;
    SystemLeRobotCommandRunner runner_;
};

// Drops the first and last events and joins the rest: {"started", "a", "b", "ended"} takes two
// events from index 1 and gives "ab". Despite the name, the events carry both streams, so text
// written to stderr is included.
QString stdoutOf(const QStringList &events)
{
    // Status messages are whole events; output is everything between them.
    return events.mid(1, events.size() - 2).join(QString());
}

} // namespace

TEST_F(RunnerTest, TasksThatCannotRunFailWithTheirMessage)
{
    struct Row {
        const char *name;
        QString executable;
        QString folder;
        QString message;
    };
    // The first row fails because the program is missing, the second because a folder cannot be
    // created under /proc although the program exists. Each must give its own message.
    const Row rows[] = {
        {"missing executable", folder_.filePath(QStringLiteral("no-such-tool")), folder_.path(),
         QStringLiteral("无法启动任务，OrvexDeck 将自动检查 SO-ARM101 支持文件。")},
        {"uncreatable folder", QStringLiteral("/bin/true"), QStringLiteral("/proc/orvexdeck-forbidden/work"),
         QStringLiteral("OrvexDeck 工作目录不可访问，请检查磁盘权限。")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto recorded = startRecorded(runner_, {QStringLiteral("x"), QStringLiteral("任务"), row.executable, {}, row.folder, {}});
        // The failure has to arrive as an exception out of the awaited result. Getting past
        // awaitTask without one is itself an error.
        try {
            awaitTask(recorded->command->result());
            ADD_FAILURE() << "the task ran";
        } catch (const LeRobotCommandException &error) {
            EXPECT_EQ(error.message(), row.message);
            EXPECT_EQ(error.toString(), QStringLiteral("LeRobotCommandException(") + row.message + u')');
        }
        // The closing signal may come after the exception, so the event loop is given time to
        // deliver it before the events are compared.
        EXPECT_TRUE(spinUntil([&] { return recorded->closed; }));
        // A task that never ran is still announced as started, and its error message takes the
        // place of the closing status.
        EXPECT_EQ(recorded->events, (QStringList{QStringLiteral("任务 已开始"), row.message}));
    }
}

TEST_F(RunnerTest, OutputStatusAndEnvironment)
{
    // The script reports two environment variables, writes one noise line and one ordinary line to
    // stderr, then blocks on read until the test answers. This leaves time to look at the events
    // while it is still running.
    const LeRobotCommandSpec spec = script(
        "printf 'out:%s\\n' \"$HOME\"\n"
        "printf 'unbuffered:%s\\n' \"$PYTHONUNBUFFERED\"\n"
        "printf 'objc[42]: Class AVFFrameReceiver is implemented in both /a/libavdevice.dylib and /b. "
        "One of the duplicates must be removed or renamed.\\nkept\\n' >&2\n"
        "read line; printf 'got:%s\\n' \"$line\"\n"
        "exit 3\n",
        {{QStringLiteral("ORVEX_MARK"), QStringLiteral("1")}});
    const auto recorded = startRecorded(runner_, spec);
    // This line must be dropped and not queued: the script reads a single line, and the expected
    // output has "got:episode.done".
    recorded->command->sendLine(QStringLiteral("ignored before the process exists"));
    // While the task runs there is no closing status yet, but stdoutOf cuts off the last event
    // regardless. The added empty string is cut in its place, so the newest output stays in the
    // search.
    ASSERT_TRUE(spinUntil([&] { return stdoutOf(recorded->events + QStringList{QString()}).contains(QStringLiteral("unbuffered")); }));
    recorded->command->sendLine(QStringLiteral("episode.done"));
    const LeRobotCommandResult result = awaitTask(recorded->command->result());
    EXPECT_EQ(result.exitCode, 3);
    // Nothing of the application's own environment but the allow-listed few.
    EXPECT_EQ(result.standardOutput(), QStringLiteral("out:\nunbuffered:1\ngot:episode.done\n"));
    // The noise line disappears together with its line break, while the line after it in the same
    // write stays.
    EXPECT_EQ(result.standardError(), QStringLiteral("kept\n"));
    EXPECT_EQ(recorded->events.first(), QStringLiteral("测试任务 已开始"));
    EXPECT_EQ(recorded->events.last(), QStringLiteral("测试任务 未完成"));
    EXPECT_FALSE(recorded->events.join(QString()).contains(QStringLiteral("objc[")));
    // Checked without running the loop again, so the closing signal must have been delivered by
    // the time the result is.
    EXPECT_TRUE(recorded->closed);
    // Listeners may keep what they are given: a few lines hold no more than their size.
    for (const QString &event : recorded->events)
        EXPECT_LT(event.capacity(), 1024) << event.toStdString();

    const LeRobotCommandResult ok = awaitTask(runner_.run(script("echo 中文\n")));
    EXPECT_EQ(ok.exitCode, 0);
    EXPECT_EQ(ok.standardOutput(), QStringLiteral("中文\n"));
}

TEST_F(RunnerTest, BytesAreDecodedStrictlyWhereverTheReadsEnd)
{
    // Pauses between the writes make separate reads: a read after plain output must be
    // decoded and shown as carefully as the first.
    struct Row {
        const char *name;
        QByteArray body;
        QString shown;
    };
    // The octal escapes are UTF-8 bytes: \344\270\255 is 中, so the first row ends its first write
    // two bytes into a three-byte character. \377 cannot occur in UTF-8 and becomes U+FFFD.
    // \357\273\277 is the byte order mark, dropped as the first bytes of the stream but kept as
    // U+FEFF inside "middle".
    const Row rows[] = {
        {"character split at the start", "printf '\\344\\270'; sleep 0.2; printf '\\255\\346\\226\\207\\n'\n",
         QStringLiteral("中文\n")},
        {"character split after plain output", "printf 'ok\\n'; sleep 0.2; printf 'x\\344\\270'; sleep 0.2; printf '\\255\\n'\n",
         QStringLiteral("ok\nx中\n")},
        {"undecodable byte at the start", "printf 'bad \\377 byte\\n' >&2\n", QStringLiteral("bad \uFFFD byte\n")},
        {"undecodable byte after plain output", "printf 'ok\\n' >&2; sleep 0.2; printf 'bad \\377\\n' >&2; sleep 0.2; printf 'fine\\n' >&2\n",
         QStringLiteral("ok\nbad \uFFFD\nfine\n")},
        {"byte order mark dropped only at the start",
         "printf '\\357\\273\\277start\\n'; sleep 0.2; printf 'mid\\357\\273\\277dle\\n'\n", QStringLiteral("start\nmid\uFEFFdle\n")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto recorded = startRecorded(runner_, script(row.body));
        const LeRobotCommandResult result = awaitTask(recorded->command->result());
        EXPECT_EQ(result.exitCode, 0);
        // Each row writes to one stream alone, so joining the two gives that stream's text
        // whichever it was.
        EXPECT_EQ(result.standardOutput() + result.standardError(), row.shown);
        // The stored bytes are the decoded text encoded again, not the raw input: \377 is expected
        // back as the three bytes of U+FFFD.
        EXPECT_EQ(result.standardOutputUtf8 + result.standardErrorUtf8, row.shown.toUtf8());
        EXPECT_EQ(stdoutOf(recorded->events), row.shown);
    }
}

TEST_F(RunnerTest, AFloodOfOutputIsShownWholeAndMasked)
{
    // Megabytes written faster than they are read, with a token and a secret among
    // them, wherever the reads happen to cut them.
    const QString program = QStringLiteral(
        "import sys\n"
        "out = sys.stdout.buffer\n"
        "for i in range(120000):\n"
        "    out.write(b'INFO step:%d loss:0.5 lr:1.0e-05\\n' % i)\n"
        "    if i % 40000 == 39999:\n"
        "        out.write(b'push hf_' + b'Q' * 24 + b' then s3cr3t-Value-42 done\\n')\n"
        "out.write('中文结束'.encode())\n");
    const LeRobotCommandSpec spec{QStringLiteral("test.flood"), QStringLiteral("测试任务"), QStringLiteral("/usr/bin/python3"),
                                  {QStringLiteral("-c"), program}, folder_.path(),
                                  {{QStringLiteral("HF_TOKEN"), QStringLiteral("s3cr3t-Value-42")}}};
    // Built by the same rule as the program, with the masks in place. The token keeps its "hf_"
    // prefix, while the value of HF_TOKEN is replaced entirely.
    QString expected;
    for (int i = 0; i < 120000; ++i) {
        expected += QStringLiteral("INFO step:%1 loss:0.5 lr:1.0e-05\n").arg(i);
        if (i % 40000 == 39999)
            expected += QStringLiteral("push hf_•••••• then •••••• done\n");
    }
    expected += QStringLiteral("中文结束");

    // The second flood is decoded into the memory of the first one's pieces.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const auto recorded = startRecorded(runner_, spec);
        const LeRobotCommandResult result = awaitTask(recorded->command->result(), 60000);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.standardOutputUtf8.size(), expected.toUtf8().size());
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two strings of over four
        // million characters. The size check above still gives a hint in numbers.
        EXPECT_TRUE(result.standardOutput() == expected);
        EXPECT_TRUE(stdoutOf(recorded->events) == expected);
        EXPECT_EQ(recorded->events.last(), QStringLiteral("测试任务 已完成"));
    }
}

TEST_F(RunnerTest, SecretsSplitAtEveryOffsetNeverLeak)
{
    const QByteArray secret = "s3cr3t-Value-42";
    // Cut inside its characters as well.
    const QByteArray wideSecret = QStringLiteral("密码-Wert-7").toUtf8();
    const QByteArray token = "hf_" + QByteArray(24, 'Q');
    // Builds one script that writes each line in two halves, once per cut and stream. The cuts run
    // from 1 to the size less 1, so neither half is empty. The pause between the halves makes it
    // likely that they arrive in separate reads.
    QByteArray body;
    for (const QByteArray &value : {secret, wideSecret, token}) {
        const QByteArray line = "value=" + value + " end\n";
        for (qsizetype cut = 1; cut < line.size(); ++cut)
            for (const char *stream : {"", " >&2"})
                body += "printf '%s' '" + line.left(cut) + "'" + stream + "; sleep 0.02; printf '%s' '" + line.mid(cut) + "'"
                        + stream + "\n";
    }
    // Held tails go out with the next read or at the end, never on a timer here: a
    // loaded machine may pause the writer between the halves.
    SystemLeRobotCommandRunner::Options patient;
    patient.maskHoldRelease = std::chrono::minutes(5);
    const SystemLeRobotCommandRunner runner(patient);
    // The first two values count as secrets because of their variables' names. The third value is
    // in no variable and has to be recognised by its "hf_" form.
    const auto recorded = startRecorded(runner, script(body, {{QStringLiteral("HF_TOKEN"), QString::fromLatin1(secret)},
                                                              {QStringLiteral("MY_PASSWORD"), QString::fromUtf8(wideSecret)}}));
    const LeRobotCommandResult result = awaitTask(recorded->command->result(), 60000);
    // The events are joined before the search, so a secret spread over two neighbouring events is
    // found as well. The search uses fragments, which also catches a secret that was masked just
    // in part.
    const QString all = recorded->events.join(QString());
    for (const QString &piece : {QStringLiteral("s3cr3t"), QStringLiteral("Value-42"), QStringLiteral("密码"),
                                 QStringLiteral("Wert-7"), QStringLiteral("QQQQQQ")})
        EXPECT_FALSE(all.contains(piece)) << piece.toStdString();
    const QString secretLine = QStringLiteral("value=•••••• end\n");
    const QString tokenLine = QStringLiteral("value=hf_•••••• end\n");
    // A line of n bytes has n - 1 cuts. "value=" (6), the secret (15) and " end\n" (5) make 26
    // bytes and 25 cuts. The wide secret is counted in UTF-8 bytes, which gives 23, and the token
    // gives 37.
    const qsizetype cuts = QByteArray("value=" + secret + " end\n").size() - 1;
    const qsizetype wideCuts = QByteArray("value=" + wideSecret + " end\n").size() - 1;
    const qsizetype tokenCuts = QByteArray("value=" + token + " end\n").size() - 1;
    EXPECT_EQ(result.standardOutput(),
              secretLine.repeated(cuts) + secretLine.repeated(wideCuts) + tokenLine.repeated(tokenCuts));
    EXPECT_EQ(result.standardError(), result.standardOutput());
}

// The output comes through the runner's own pipes, so a prompt can be on screen, and
// answered, before QProcess has reported the start (on a busy machine it reports it
// late). A line sent while the process is still starting reaches it.
TEST_F(RunnerTest, ALineSentWhileTheProcessIsStillStartingReachesIt)
{
    // Empty until startRecorded has returned. The callback below captures it by reference and uses
    // it, so the runner must call that callback later, from the event loop, and not inside
    // start().
    std::shared_ptr<LeRobotRunningCommand> command;
    bool sentWhileStarting = false;
    QProcess::ProcessState stateWhenSent = QProcess::NotRunning;
    SystemLeRobotCommandRunner::Options options;
    options.startProcess = [&](QProcess &process) {
        // QProcess::start() returns before the start is reported, which leaves the state at
        // Starting for the next two lines.
        process.start();
        // Nothing of the start has been announced yet: the event loop has not run.
        stateWhenSent = process.state();
        sentWhileStarting = command->sendLine(QStringLiteral("record.stop"));
    };
    const SystemLeRobotCommandRunner runner(options);
    const auto recorded = startRecorded(runner, script("read line; echo \"got:$line\"\n"));
    command = recorded->command;
    const LeRobotCommandResult result = awaitTask(command->result(), 20000);
    EXPECT_EQ(stateWhenSent, QProcess::Starting);
    EXPECT_TRUE(sentWhileStarting);
    // The script may not have reached its read yet when the line is sent. The line waits in the
    // pipe until it does.
    EXPECT_EQ(result.standardOutput(), QStringLiteral("got:record.stop\n"));
    EXPECT_FALSE(command->sendLine(QStringLiteral("after the end"))) << "an ended task takes no line";
}

TEST_F(RunnerTest, OutputArrivesInOrderWhileTheTaskRunsAndEndsWithIt)
{
    // A prompt without a line break whose last character could start a token ("h") is
    // shown after a short silence, while the task still waits for its answer; a
    // descendant that keeps the output open does not keep the task from ending.
    const QString pids = folder_.filePath(QStringLiteral("late.pid"));
    // The background shell writes its own process id and then becomes sleep through exec, so the
    // id in the file is that of the sleep. It inherits the script's output and holds it open after
    // the script exits.
    const LeRobotCommandSpec spec = script("echo one; sleep 0.05; echo two >&2; sleep 0.05; echo three\n"
                                           "printf 'Press Enter to go on, or type h'\n"
                                           "read answer; echo \"answer:$answer\"\n"
                                           "sh -c 'echo $$ > " + pids.toUtf8() + "; exec sleep 60' &\n"
                                           "exit 0\n");
    SystemLeRobotCommandRunner::Options quick;
    quick.maskHoldRelease = std::chrono::milliseconds(200);
    const SystemLeRobotCommandRunner runner(quick);
    const auto recorded = startRecorded(runner, spec);
    // "h" is held back because it could begin "hf_". It can appear here only through the 200 ms
    // release, as the script writes nothing more until it is answered.
    ASSERT_TRUE(spinUntil([&] { return recorded->events.join(QString()).endsWith(QStringLiteral("type h")); }, 10000));
    recorded->command->sendLine(QStringLiteral("yes"));
    // Well before the descendant's sleep ends.
    const LeRobotCommandResult result = awaitTask(recorded->command->result(), 20000);
    EXPECT_EQ(result.standardOutput(), QStringLiteral("one\nthree\nPress Enter to go on, or type hanswer:yes\n"));
    EXPECT_EQ(result.standardError(), QStringLiteral("two\n"));
    // The short sleeps in the script keep the two streams' events in the order they were written.
    // The results above hold each stream separately and cannot show that order.
    EXPECT_EQ(stdoutOf(recorded->events), QStringLiteral("one\ntwo\nthree\nPress Enter to go on, or type hanswer:yes\n"));
    // Ends the sleep that was left behind. Waiting for the line break ensures that the whole id is
    // there: an empty file would convert to 0, and kill(0) signals the test's own process group.
    if (spinUntil([&] { return readTestFile(pids).endsWith('\n'); }, 5000))
        ::kill(readTestFile(pids).trimmed().toLongLong(), SIGKILL);
}

TEST(LeRobotOutputMaskerTest, HeldTailIsReleasedByFlush)
{
    // A value is secret by its variable's name, so "visible" under PLAIN is shown. The blank key
    // value must add no secret, or runs of spaces would be masked.
    LeRobotOutputMasker masker({{QStringLiteral("MY_PASSWORD"), QStringLiteral("pa55word")},
                                {QStringLiteral("PLAIN"), QStringLiteral("visible")},
                                {QStringLiteral("OPENAI_API_KEY"), QStringLiteral("   ")}});
    // Names match regardless of letter case and surrounding spaces. "KEYS" does not count as a key
    // name.
    EXPECT_EQ(LeRobotOutputMasker::secretValues({{QStringLiteral(" github_token "), QStringLiteral("a")},
                                                  {QStringLiteral("API_KEY"), QStringLiteral("b")},
                                                  {QStringLiteral("AWS_ACCESS_KEY"), QStringLiteral("c")},
                                                  {QStringLiteral("KEYS"), QStringLiteral("d")}}),
              (QStringList{"a", "b", "c"}));
    // The byte search before decoding looks for the secrets' UTF-8, unless undecodable
    // bytes could turn into one.
    EXPECT_EQ(masker.utf8Needles(), (QList<QByteArray>{"objc[", "hf_", "pa55word"}));
    // Many different invalid bytes decode to U+FFFD, so a secret containing it has no single byte
    // form to search for. The answer is then no list at all, not a shorter one.
    EXPECT_EQ(LeRobotOutputMasker({{QStringLiteral("MY_SECRET"), QStringLiteral("a\uFFFDb")}}).utf8Needles(), std::nullopt);
    // "pa5" is the start of "pa55word" and is held until more text decides. Flush gives it out
    // unmasked, as it never became the whole secret.
    EXPECT_EQ(masker.push(QStringLiteral("Password: pa5")), QStringLiteral("Password: "));
    EXPECT_TRUE(masker.holding());
    EXPECT_EQ(masker.flush(), QStringLiteral("pa5"));
    EXPECT_EQ(masker.push(QStringLiteral("visible pa55word")), QStringLiteral("visible ••••••"));
    // A prompt that ends without a line break is held only while it could be a secret.
    EXPECT_EQ(masker.push(QStringLiteral("Enter to continue: ")), QStringLiteral("Enter to continue: "));
    EXPECT_EQ(filterLeRobotRuntimeNoise(QStringLiteral("objc[7]: Class AVFAudioReceiver Receiver is implemented in both libavdevice. "
                                                       "One of the duplicates must be removed or renamed.\n")),
              QString());
}

// The searches step through the text several characters at a time: a token, a secret or
// a noise line is found at every position against those steps, and near misses stay as
// written.
TEST(LeRobotOutputMaskerTest, TokensAndNoiseAreFoundAtEveryPosition)
{
    const QString token = QStringLiteral("hf_abcdefghij0123456789XYZ");
    const QString noise = QStringLiteral("objc[7]: Class AVFAudioReceiver Receiver is implemented in both libavdevice. "
                                         "One of the duplicates must be removed or renamed.\n");
    for (int before = 0; before < 18; ++before) {
        for (int after = 0; after < 10; ++after) {
            // The filler is the token's own first letter, so with three of them the text reads
            // "hhhhf_": a search that gives up after a false start at an earlier "h" would miss
            // the token.
            const QString head = QString(before, u'h');
            const QString tail = QString(after, u'.') + u'\n';
            LeRobotOutputMasker masker({{QStringLiteral("MY_PASSWORD"), QStringLiteral("pa55word")}});
            // The push has to run before the flush, which C++17 guarantees for this chained call.
            // The flush adds an ending that is still held, so the whole text is compared.
            const auto shown = [&](const QString &text) { return masker.push(text).append(masker.flush()); };
            EXPECT_EQ(shown(head + token + tail), head + QStringLiteral("hf_••••••") + tail) << before << ' ' << after;
            EXPECT_EQ(shown(head + QStringLiteral("pa55word") + tail), head + QStringLiteral("••••••") + tail)
                << before << ' ' << after;
            const QString missed = head + QStringLiteral("hf-abcdefghij0123456789 h_f_abcdefghij0123456789") + tail;
            EXPECT_EQ(shown(missed), missed) << before << ' ' << after;
            // "[" also occurs in "objc[", which gives the noise search false candidates on the
            // line before the real one.
            const QString lines = QString(before, u'[') + u'\n';
            EXPECT_EQ(filterLeRobotRuntimeNoise(lines + noise + tail), lines + tail) << before << ' ' << after;
        }
    }
}

TEST_F(RunnerTest, CancelStopsTheWholeTreeOnce)
{
    int terminations = 0;
    SystemLeRobotCommandRunner::Options options;
    const LeRobotProcessTreeTerminator real = leRobotProcessTreeTerminator();
    // Counts the calls and passes them to the real terminator, so the processes are really
    // stopped.
    options.terminate = [&](QPointer<QProcess> process, qint64 pid) {
        ++terminations;
        return real(process, pid);
    };
    SystemLeRobotCommandRunner runner(options);
    const QString pids = folder_.filePath(QStringLiteral("pids"));
    // The task starts a child that starts a grandchild ignoring SIGTERM: it must be
    // killed once the grace time is over.
    const QByteArray pidFile = pids.toUtf8();
    // A signal that is ignored stays ignored across exec, so the sleep ignores SIGTERM as its
    // shell did. It also keeps the process id written to the file.
    writeTestFile(folder_.filePath(QStringLiteral("grand.sh")),
                  "trap '' TERM\necho $$ >> " + pidFile + "\nexec sleep 60\n");
    writeTestFile(folder_.filePath(QStringLiteral("middle.sh")),
                  "echo $$ >> " + pidFile + "\nsh " + folder_.filePath(QStringLiteral("grand.sh")).toUtf8() + "\necho never\n");
    const LeRobotCommandSpec spec =
        script("sh " + folder_.filePath(QStringLiteral("middle.sh")).toUtf8() + " &\necho $$ >> " + pidFile + "\necho ready\nwait\nexec sleep 60\n");
    const auto recorded = startRecorded(runner, spec);
    ASSERT_TRUE(spinUntil([&] { return recorded->events.join(QString()).contains(QStringLiteral("ready")); }));
    // One line each from the script, its child and its grandchild. Cancelling before all three
    // exist would not test the whole tree.
    ASSERT_TRUE(spinUntil([&] { return readTestFile(pids).count('\n') == 3; }));
    const QList<QByteArray> listed = readTestFile(pids).trimmed().split('\n');

    // Both calls are made before either is awaited, so the second meets a cancel already under
    // way. It must complete too, without a second termination or a second "已停止" message.
    auto first = recorded->command->cancel();
    auto second = recorded->command->cancel();
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    const LeRobotCommandResult result = awaitTask(recorded->command->result());
    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(recorded->events.count(QStringLiteral("测试任务 已停止")), 1);
    EXPECT_EQ(recorded->events.last(), QStringLiteral("测试任务 未完成"));
    for (const QByteArray &pid : listed) {
        QProcess ps;
        ps.start(QStringLiteral("ps"), {QStringLiteral("-o"), QStringLiteral("stat="), QStringLiteral("-p"), QString::fromLatin1(pid)});
        ps.waitForFinished();
        const QByteArray state = ps.readAllStandardOutput().trimmed();
        // Empty output means the process is gone. A state of "Z" is a process that has ended but
        // has not been collected by its parent, which also counts as stopped.
        EXPECT_TRUE(state.isEmpty() || state.startsWith('Z')) << "process " << pid.toStdString() << " survived: " << state.toStdString();
    }
}

TEST_F(RunnerTest, CancelBeforeStartEndsTheProcessOnceItExists)
{
    const auto recorded = startRecorded(runner_, script("echo started\nexec sleep 60\n"));
    // The event loop has not run since start(), so the process does not exist yet. The cancel must
    // be remembered and carried out, and "已停止" comes first with no "已开始" before it.
    auto cancelling = recorded->command->cancel();
    awaitTask(std::move(cancelling));
    const LeRobotCommandResult result = awaitTask(recorded->command->result());
    // Death by a signal is reported as the negative signal number, here SIGTERM, which is 15.
    EXPECT_EQ(result.exitCode, -15);
    EXPECT_EQ(recorded->events.first(), QStringLiteral("测试任务 已停止"));
    EXPECT_EQ(recorded->events.count(QStringLiteral("测试任务 已停止")), 1);
}

TEST(LeRobotProcessTreeTest, DescendantsDepthFirst)
{
    // Each line is a process id followed by its parent's. From 1 the walk goes to 10, then 11 and
    // its child 13 before 12, and last 20. The root itself is left out, the malformed line is
    // skipped, and 30 is absent because its parent 99 is not below 1.
    const QString listing = QStringLiteral("  1 0\n 10 1\n 11 10\n 12 10\n 13 11\n 20 1\nbad line here\n 30 99\n");
    EXPECT_EQ(leRobotDescendantsFromListing(listing, 1), (QList<qint64>{10, 11, 13, 12, 20}));
    EXPECT_TRUE(leRobotDescendantsFromListing(QString(), 1).isEmpty());
}
