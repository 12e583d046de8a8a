/*
 * Starts a real server process per case, connects a client to it and compares the result with what
 * the case expects. Two helpers turn a version or a list of security types into server options,
 * and the tests combine these with a password and an expected message in tables for runCases().
 * That function gives each case a new server and a new client, then checks either the screen size
 * and first picture or the failure text.
 */
#include "fixtures/rfb_server/scripted_rfb_server.h"
#include "fixtures/vnc_servers/vnc_server_process.h"
#include "support/task_outcome.h"
#include "workbench/remote_desktop/rfb_client.h"

#include <gtest/gtest.h>

// The client against real VNC servers on loopback: x11vnc (RFB 3.3 and 3.8, None and
// VNC authentication) and TigerVNC's Xvnc (3.8: None, VNC authentication, VeNCrypt
// Plain in the clear and over X.509 TLS).
namespace {

using Kind = VncServerProcess::Kind;

struct Case {
    const char *name;
    VncServerProcess::Options server;
    QString password;
    // Empty: the client connects and shows the remote screen.
    QString failure;
};

VncServerProcess::Options x11vnc(const char *version, const QString &password = {})
{
    VncServerProcess::Options options;
    options.kind = Kind::X11vnc;
    options.rfbVersion = QString::fromLatin1(version);
    options.password = password;
    return options;
}

VncServerProcess::Options xvnc(const char *securityTypes, const QString &password = {}, bool trustedCertificate = true)
{
    VncServerProcess::Options options;
    options.kind = Kind::Xvnc;
    options.securityTypes = QString::fromLatin1(securityTypes);
    options.password = password;
    // A substring test: it also matches "X509Plain" and "TLSPlain".
    options.plainPassword = options.securityTypes.contains(QStringLiteral("Plain"));
    if (options.securityTypes.contains(QStringLiteral("X509"))) {
        options.x509Certificate = ScriptedRfbServer::certificatePath(trustedCertificate);
        options.x509Key = ScriptedRfbServer::keyPath(trustedCertificate);
    }
    return options;
}

QString connectionFailed(quint16 port)
{
    return QStringLiteral("无法连接到远程桌面，请确认设备已开启 VNC 服务（端口 %1）。").arg(port);
}

// A server that cannot run counts as a failure but lets the next case go ahead; a failed ASSERT
// leaves this function and skips the remaining cases.
void runCases(const std::vector<Case> &cases)
{
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        const QString unavailable = VncServerProcess::unavailableReason(entry.server);
        if (!unavailable.isEmpty()) {
            ADD_FAILURE() << "cannot run this server: " << unavailable.toStdString();
            continue;
        }
        VncServerProcess server;
        QString error;
        ASSERT_TRUE(server.start(entry.server, &error)) << error.toStdString();

        RfbClient client(entry.password, server.port());
        const TaskOutcome outcome = runTask(client.connect());
        ASSERT_TRUE(outcome.finished);
        if (entry.failure.isEmpty()) {
            ASSERT_EQ(client.state(), RfbConnectionState::Connected) << client.errorMessage().toStdString();
            EXPECT_EQ(client.framebufferWidth(), entry.server.screen.width());
            EXPECT_EQ(client.framebufferHeight(), entry.server.screen.height());
            // connect() can complete before any picture has arrived, so the frame is waited for.
            ASSERT_TRUE(spinUntil([&] { return client.hasFrame(); })) << "the first update arrives";
            EXPECT_EQ(client.frame().size(), entry.server.screen);
        } else {
            EXPECT_EQ(client.state(), RfbConnectionState::Failed);
            // The message names a port known only once the server runs, so the table holds the
            // word "connection" and the text is built here.
            const QString expected = entry.failure == QStringLiteral("connection") ? connectionFailed(server.port())
                                                                                   : entry.failure;
            EXPECT_EQ(client.errorMessage(), expected);
        }
    }
}

// Exactly eight characters, as many as VNC authentication uses: a longer password with the same
// start is accepted, and one that differs in the eighth character is refused.
const QString kPassword = QStringLiteral("secret12");

} // namespace

// With 3.3 a refusal brings no reason, so the client shows its own message; with 3.8 it shows the
// text x11vnc sent.
TEST(RfbRealServers, X11vncSpeaking33And38WithNoneAndVncAuthentication)
{
    runCases({
        {"3.3 None", x11vnc("3.3"), {}, {}},
        {"3.3 VNC authentication", x11vnc("3.3", kPassword), kPassword, {}},
        {"3.3 wrong password", x11vnc("3.3", kPassword), QStringLiteral("secret13"), QStringLiteral("VNC 密码不正确。")},
        {"3.8 None", x11vnc("3.8"), {}, {}},
        {"3.8 VNC authentication, longer password", x11vnc("3.8", kPassword), kPassword + QStringLiteral("-extra"), {}},
        {"3.8 wrong password", x11vnc("3.8", kPassword), QStringLiteral("wrong-pw"), QStringLiteral("password check failed!")},
    });
}

TEST(RfbRealServers, XvncWithNoneAndVncAuthentication)
{
    runCases({
        {"None", xvnc("None"), {}, {}},
        {"VncAuth", xvnc("VncAuth", kPassword), kPassword, {}},
        {"VncAuth, wrong password", xvnc("VncAuth", kPassword), QStringLiteral("secret13"),
         QStringLiteral("Authentication failure")},
    });
}

// In the untrusted case the password is right, so the certificate alone causes the failure.
TEST(RfbRealServers, XvncWithVeNCryptPlainInTheClearAndOverX509)
{
    // Comes before the cases, since the X.509 ones that should connect depend on the test
    // certificate being trusted.
    ScriptedRfbServer::trustTestCertificate();
    runCases({
        {"Plain", xvnc("Plain", kPassword), kPassword, {}},
        {"Plain, wrong password", xvnc("Plain", kPassword), QStringLiteral("secret13"),
         QStringLiteral("Authentication failure: invalid password or username")},
        {"X509Plain", xvnc("X509Plain", kPassword), kPassword, {}},
        {"X509Plain preferred to Plain", xvnc("Plain,X509Plain", kPassword), kPassword, {}},
        // TLSPlain is anonymous TLS: without a certificate there is nothing to verify.
        {"TLSPlain", xvnc("TLSPlain", kPassword), kPassword, QStringLiteral("connection")},
        {"X509Plain, certificate not trusted", xvnc("X509Plain", kPassword, false), kPassword,
         RfbClient::untrustedCertificateMessage()},
    });
}
