#include "workbench/terminal/terminal_test_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// Chinese typed into the terminal view reaches the device's shell as the bytes of the
// text typed, whichever way it came: key events that carry the characters themselves (a
// layout without them, a typing tool), a real input method committing a word (ibus and
// its pinyin engine, fed real X key presses), and a paste. The device has no locale of
// its own; the shell prints the bytes its line editor passed on with od.
//
// The input method must be running before the application starts, in a D-Bus session of
// its own: the case runs this program again inside one (dbus-run-session, ibus-daemon
// with the in-memory configuration, pinyin as the global engine) and reports its result.
namespace {

using terminal_test::allText;

constexpr const char *kInsideMarker = "ORVEXDECK_TYPED_TEXT_INSIDE";
const QString kTyped = QStringLiteral("你好");

// Starts ibus in the session dbus-run-session made, makes pinyin the engine, runs the
// program and stops ibus again.
const char *const kInputMethodSession = R"sh(
# Under the test runner Qt looks for the daemon's address file in its test folders.
export XDG_CONFIG_HOME="$HOME/.qttest/config"
ibus-daemon --replace --panel=disable --emoji-extension=disable --config=/usr/libexec/ibus-memconf &
daemon=$!
for i in $(seq 100); do ibus engine libpinyin 2>/dev/null && break; sleep 0.1; done
[ "$(ibus engine 2>/dev/null)" = libpinyin ] || { echo "ibus did not take the pinyin engine"; kill $daemon; exit 97; }
"$@"
status=$?
kill $daemon
wait $daemon
exit $status
)sh";

QString hexOf(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toHex());
}

// The lines the device printed for what it read: "got<n>=<hex>".
QStringList linesRead(const TerminalEmulator &terminal)
{
    QStringList lines;
    static const QRegularExpression got(QStringLiteral("^got(\\d)=([0-9a-f]*)$"), QRegularExpression::MultilineOption);
    for (auto match = got.globalMatch(allText(terminal)); match.hasNext();) {
        const auto found = match.next();
        lines.append(found.captured(2));
    }
    return lines;
}

bool xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void typeEverywayInside()
{
    SshdFixture sshd;
    ASSERT_TRUE(sshd.start()) << sshd.error().toStdString();
    terminal_test::SshdLogin login(sshd);
    SshTerminalSession session(login.login());
    terminal_test::connectAndWait(session);
    TerminalEmulator &terminal = *session.terminal();

    terminal_test::TerminalWindow shown(session);
    ASSERT_TRUE(shown.show());
    QQuickWindow &window = shown.window;

    // Each way types `got <n> 你好` at the shell's prompt, so the text goes through its
    // line editor (which turned every byte of a character into a Meta key when the
    // shell had no UTF-8 locale); `got` prints the bytes of the word it was given.
    terminal.sendText(QStringLiteral("got() { printf 'got%s=' \"$1\"; printf '%s' \"$2\" | od -An -tx1 -v | tr -d ' \\n'; echo; }\r"));
    const auto typeAscii = [&](const QString &text) {
        for (const QChar character : text)
            QTest::sendKeyEvent(QTest::Click, &window, Qt::Key(character.toUpper().unicode()), QString(character),
                                Qt::NoModifier);
    };
    // The line printed and the prompt back: typed earlier, the next line would be echoed
    // by the pseudo-terminal into the output.
    const auto waitForLines = [&](int count) {
        return spinUntil([&] { return linesRead(terminal).size() >= count && allText(terminal).trimmed().endsWith(u'$'); }, 20000);
    };
    ASSERT_TRUE(spinUntil([&] { return allText(terminal).trimmed().endsWith(u'$'); }, 20000)) << allText(terminal).toStdString();

    // 1. A key event per character, as a key outside the keyboard's layout sends it.
    typeAscii(QStringLiteral("got 1 "));
    for (const QChar character : kTyped)
        QTest::sendKeyEvent(QTest::Click, &window, Qt::Key(character.unicode()), QString(character), Qt::NoModifier);
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_TRUE(waitForLines(1)) << allText(terminal).toStdString();
    // 2. One key event carrying both characters.
    typeAscii(QStringLiteral("got 2 "));
    QTest::sendKeyEvent(QTest::Click, &window, Qt::Key_unknown, kTyped, Qt::NoModifier);
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_TRUE(waitForLines(2)) << allText(terminal).toStdString();

    // 3. The input method: real key presses of the pinyin, the space picks the first word.
    typeAscii(QStringLiteral("got 3 "));
    ASSERT_TRUE(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window.winId())}));
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("120"), QStringLiteral("nihao ")}));
    ASSERT_TRUE(spinUntil([&] { return allText(terminal).contains(QStringLiteral("got 3 ") + kTyped); }, 20000))
        << allText(terminal).toStdString();
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_TRUE(waitForLines(3)) << allText(terminal).toStdString();

    // 4. A paste (bracketed: the shell asked for it).
    typeAscii(QStringLiteral("got 4 "));
    QGuiApplication::clipboard()->setText(kTyped);
    QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_TRUE(waitForLines(4)) << allText(terminal).toStdString();

    EXPECT_EQ(linesRead(terminal), QStringList(4, hexOf(kTyped)))
        << "key events, one key event, the input method, the paste:\n" << allText(terminal).toStdString();
    session.dispose();
}

} // namespace

TEST(TerminalTypedText, KeyEventsInputMethodAndPasteReachTheDeviceAsTheSameBytes)
{
    if (qEnvironmentVariableIsSet(kInsideMarker)) {
        typeEverywayInside();
        return;
    }
    for (const char *tool : {"dbus-run-session", "ibus-daemon", "ibus", "xdotool"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            << tool << " is in tools/packages.txt";
    QTemporaryDir home;
    QProcessEnvironment inside = QProcessEnvironment::systemEnvironment();
    inside.insert(QStringLiteral("HOME"), home.path());
    inside.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    inside.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    inside.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    inside.insert(QStringLiteral("QT_IM_MODULE"), QStringLiteral("ibus"));
    inside.insert(QString::fromLatin1(kInsideMarker), QStringLiteral("1"));
    inside.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QProcess run;
    run.setProcessEnvironment(inside);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("dbus-run-session"),
              {QStringLiteral("--"), QStringLiteral("/bin/sh"), QStringLiteral("-c"), QString::fromLatin1(kInputMethodSession),
               QStringLiteral("sh"), QCoreApplication::applicationFilePath(),
               QStringLiteral("--gtest_filter=TerminalTypedText.KeyEventsInputMethodAndPasteReachTheDeviceAsTheSameBytes")});
    ASSERT_TRUE(run.waitForStarted());
    const bool finished = run.waitForFinished(240000);
    const QString output = QString::fromLocal8Bit(run.readAll());
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
}
