// Runs the real OrvexDeck under an Xvfb server of the test's own, with openbox as the
// window manager (maximising is the window manager's work), and presses the
// application's own window buttons with xdotool. What the program prints on its standard
// error must hold no QML error of its own views.
#include "support/product_qml_messages.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/x11_window_manager.h"

namespace {

using x11_window_manager::kGiveUpMs;
using x11_window_manager::run;
using x11_window_manager::waitFor;

// Where the application draws its close and zoom buttons (OrvexMacWindowControls at
// (30, 36), cells 23 wide and 24 high): their centres, in window coordinates.
constexpr int kCloseX = 30 + 11, kZoomX = 30 + 2 * 23 + 11, kButtonsY = 36 + 12;

struct Geometry {
    int width = 0;
    int height = 0;
};

Geometry geometryOf(const QString &window)
{
    const QString shell = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    Geometry geometry;
    const auto width = QRegularExpression(QStringLiteral("WIDTH=(\\d+)")).match(shell);
    const auto height = QRegularExpression(QStringLiteral("HEIGHT=(\\d+)")).match(shell);
    if (width.hasMatch() && height.hasMatch())
        geometry = {width.captured(1).toInt(), height.captured(1).toInt()};
    return geometry;
}

bool isMaximized(const QString &window)
{
    const QString state = run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")});
    return state.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT"))
        && state.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

void click(const QString &window, int x, int y)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                                    QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
}

class RealHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startDisplay()) << "Xvfb did not start: " << logOf(QStringLiteral("xvfb.log")).constData();
        ASSERT_TRUE(startWindowManager()) << "openbox did not start: " << logOf(QStringLiteral("openbox.log")).constData();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("ORVEXDECK_STARTUP_TRACE"), QStringLiteral("1"));
        // A fresh application-support folder, and services on a loopback port where
        // nothing listens: the program contacts nothing beyond this machine.
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path());
        environment.insert(QStringLiteral("ORVEXDECK_AUTH_BASE_URL"), QStringLiteral("http://127.0.0.1:9"));
        environment.insert(QStringLiteral("ORVEXDECK_APPCAST_URL"), QStringLiteral("http://127.0.0.1:9/appcast.xml"));
        environment.remove(QStringLiteral("ORVEXDECK_TEST_RUNNER"));
        app_.setProcessEnvironment(environment);
        app_.setProcessChannelMode(QProcess::SeparateChannels);
        app_.start(QStringLiteral(ORVEXDECK_APP_PATH), {});
        ASSERT_TRUE(app_.waitForStarted(kGiveUpMs));

        ASSERT_TRUE(waitFor([&] {
            app_.waitForReadyRead(50);
            errors_ += app_.readAllStandardError();
            return errors_.contains("orvexdeck: first-visible-frame");
        })) << errors_.constData();
        ASSERT_TRUE(waitFor([&] {
            window_ = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                      QStringLiteral("--pid"), QString::number(app_.processId())})
                          .section(QLatin1Char('\n'), 0, 0);
            return !window_.isEmpty();
        }));
        // Revealed: fully opaque, so it takes the mouse.
        ASSERT_TRUE(waitFor([&] {
            return run(QStringLiteral("xprop"), {QStringLiteral("-id"), window_, QStringLiteral("_NET_WM_WINDOW_OPACITY")})
                .contains(QLatin1String("4294967295"));
        }));
    }

    void TearDown() override
    {
        if (app_.state() != QProcess::NotRunning) {
            app_.kill();
            app_.waitForFinished(kGiveUpMs);
        }
        for (QProcess *process : {&windowManager_, &display_}) {
            process->kill();
            process->waitForFinished(kGiveUpMs);
        }
    }

    // The server picks a free display number itself and writes it on its standard
    // output, so tests started side by side never race for one. Every program started
    // from here on (openbox, the application, xprop, xdotool) inherits it.
    bool startDisplay()
    {
        display_.setStandardErrorFile(home_.filePath(QStringLiteral("xvfb.log")));
        display_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                 QStringLiteral("0"), QStringLiteral("1600x1000x24"),
                                                 QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!display_.waitForStarted(kGiveUpMs))
            return false;
        QByteArray number;
        waitFor([&] {
            display_.waitForReadyRead(50);
            number += display_.readAllStandardOutput();
            return number.contains('\n') || display_.state() == QProcess::NotRunning;
        });
        if (!number.contains('\n'))
            return false;
        qputenv("DISPLAY", ":" + number.trimmed());
        // No access control on this server; a cookie of another one only confuses clients.
        qunsetenv("XAUTHORITY");
        return true;
    }

    bool startWindowManager()
    {
        return x11_window_manager::start(windowManager_, home_.filePath(QStringLiteral("openbox.log")));
    }

    QByteArray logOf(const QString &name) const { return x11_window_manager::logOf(home_.filePath(name)); }

    // The program's QML errors and warnings, as it printed them on its standard error.
    QStringList productQmlProblems()
    {
        errors_ += app_.readAllStandardError();
        QStringList problems;
        for (const QString &line : QString::fromLocal8Bit(errors_).split(u'\n', Qt::SkipEmptyParts)) {
            if (product_qml_messages::isProductProblem(QtWarningMsg, line))
                problems << line;
        }
        return problems;
    }

    QTemporaryDir home_;
    QProcess display_;
    QProcess windowManager_;
    QProcess app_;
    QByteArray errors_;
    QString window_;
};

} // namespace

TEST_F(RealHost, ZoomButtonMaximisesAndRestoresAndCloseButtonEndsTheProgram)
{
    const Geometry normal = geometryOf(window_);
    ASSERT_EQ(normal.width, 1440);
    ASSERT_EQ(normal.height, 900);
    ASSERT_FALSE(isMaximized(window_));

    click(window_, kZoomX, kButtonsY);
    EXPECT_TRUE(waitFor([&] {
        const Geometry now = geometryOf(window_);
        return isMaximized(window_) && now.width == 1600 && now.height == 1000;
    })) << "the zoom button did not maximise the window";

    click(window_, kZoomX, kButtonsY);
    EXPECT_TRUE(waitFor([&] {
        const Geometry now = geometryOf(window_);
        return !isMaximized(window_) && now.width == normal.width && now.height == normal.height;
    })) << "the zoom button did not restore the window";

    click(window_, kCloseX, kButtonsY);
    ASSERT_TRUE(app_.waitForFinished(kGiveUpMs)) << "the close button did not end the program";
    EXPECT_EQ(app_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app_.exitCode(), 0);
    EXPECT_EQ(productQmlProblems(), QStringList()) << "the application printed QML errors of its own views";
}
