/*
 * Plays the server's half of the RFB handshake byte by byte and checks what the client sends back,
 * the state it reaches or the message it fails with. A case starts a session, sends the greeting
 * and then follows the protocol's order, since the client reads its input as a sequence of steps.
 * offer() and chooseVeNCryptSubType() carry a session through the common steps and consume the
 * client's replies, so later reads begin at the next answer. Successful cases end with the init
 * exchange and the Connected state.
 */
#include "workbench/remote_desktop/rfb_test_session.h"

#include "workbench/remote_desktop/vnc_auth_response.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <openssl/des.h>

#include <cstring>

// The client's handshake against a hand-played server: versions, security types,
// VNC authentication, VeNCrypt (in the clear and over TLS), failure reasons, limits.
using namespace RfbServerBytes;

namespace {

// A 3.8 security step offering `types`; returns the type the client picked (or an
// empty array when it picked none).
QByteArray offer(RfbTestSession &session, const QList<int> &types)
{
    // The list is a count byte followed by one byte per type: {2, 19} becomes 02 02 13 in
    // hexadecimal. The session must already have been greeted with 3.8.
    QByteArray list = u8(int(types.size()));
    for (const int type : types)
        list += u8(type);
    session.server.send(list);
    session.server.settle();
    return session.server.receive(1);
}

// A 3.8 session up to VeNCrypt 0.2 offering `subTypes`; returns the sub-type the
// client chose (4 bytes).
QByteArray chooseVeNCryptSubType(RfbTestSession &session, const QList<quint32> &subTypes)
{
    // Starts and greets the session itself, so callers pass a fresh one.
    session.start();
    session.greet();
    offer(session, {19});
    // Version 0.2, a zero that accepts the client's version, the number of sub-types, then four
    // bytes for each. For {256} this is 00 02 00 01 00 00 01 00. It goes out in one piece, without
    // waiting for the client's version in between.
    QByteArray listed = u8(0) + u8(2) + u8(0) + u8(int(subTypes.size()));
    for (const quint32 subType : subTypes)
        listed += u32(subType);
    session.server.send(listed);
    // Drops the client's version reply so that the next four bytes are the sub-type.
    session.server.receive(2);
    return session.server.receive(4);
}

// VNC authentication computed with OpenSSL's DES, independently of the client.
QByteArray referenceVncResponse(const QByteArray &challenge, const QByteArray &password)
{
    // Starts as zeros, so a password shorter than eight bytes is padded with them; a longer one is
    // cut at eight.
    DES_cblock key{};
    for (int i = 0; i < 8 && i < password.size(); ++i) {
        // VNC uses the password bytes with their bits in reverse order. The letter "s", 0x73 or
        // 01110011, becomes 11001110, which is 0xCE.
        quint8 byte = quint8(password.at(i)), reversed = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (byte & (1u << bit))
                reversed |= quint8(1u << (7 - bit));
        key[i] = reversed;
    }
    DES_key_schedule schedule;
    // The unchecked call skips the tests for parity and weak keys, which bytes taken from a
    // password need not pass.
    DES_set_key_unchecked(&key, &schedule);
    QByteArray response(16, Qt::Uninitialized);
    // The 16 bytes are encrypted as two separate blocks of eight with the same key, without
    // chaining.
    for (int block = 0; block < 2; ++block) {
        DES_cblock input;
        std::memcpy(input, challenge.constData() + block * 8, 8);
        DES_ecb_encrypt(&input, reinterpret_cast<DES_cblock *>(response.data() + block * 8), &schedule, DES_ENCRYPT);
    }
    return response;
}

} // namespace

TEST(RfbHandshake, AnswersTheGreetingWithTheVersionItSpeaks)
{
    // In these cases 3.7 and above is answered with 3.8, and the rest with 3.3, including 3.5 and
    // text that is no version at all. The greetings are all 12 bytes long, the fixed length the
    // protocol gives this message.
    const struct {
        const char *greeting;
        const char *answer;
    } cases[] = {
        {"RFB 003.008\n", "RFB 003.008\n"},
        {"RFB 003.007\n", "RFB 003.008\n"},
        {"RFB 004.001\n", "RFB 003.008\n"},
        {"RFB 003.003\n", "RFB 003.003\n"},
        {"RFB 003.005\n", "RFB 003.003\n"},
        {"hello there!", "RFB 003.003\n"},
        {"RFB 003.008\xff", "RFB 003.003\n"}, // not ASCII
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.greeting);
        RfbTestSession session;
        session.start();
        EXPECT_EQ(session.greet(entry.greeting), QByteArray(entry.answer));
    }
}

TEST(RfbHandshake, PicksVeNCryptThenNoneThenVncAuthentication)
{
    // The choice follows the client's own preference, not the server's order: {1, 2, 19} still
    // gives 19. A type it does not know is passed over, so {16, 1} gives 1.
    const struct {
        QList<int> offered;
        int picked;
    } cases[] = {
        {{2, 19}, 19}, {{2, 1}, 1}, {{1, 2, 19}, 19}, {{2}, 2}, {{16, 1}, 1},
    };
    for (const auto &entry : cases) {
        RfbTestSession session;
        session.start();
        session.greet();
        EXPECT_EQ(offer(session, entry.offered), u8(entry.picked));
    }
    // With nothing it can use, the client fails with its own message and sends no type byte.
    RfbTestSession unsupported;
    unsupported.start();
    unsupported.greet();
    EXPECT_TRUE(offer(unsupported, {5, 16, 30}).isEmpty()) << "no type is sent";
    EXPECT_EQ(unsupported.failure(), QStringLiteral("设备未提供受支持的 VNC 认证方式。"));
}

TEST(RfbHandshake, ReportsTheServersReasonForRefusingOrItsOwnWhenBlank)
{
    // A reason of nothing but white space counts as missing, and the client's own text takes its
    // place. In the last row six bytes form two valid characters, and the stray 0xFF turns into
    // one replacement character.
    const struct {
        QByteArray reason;
        QString shown;
    } cases[] = {
        {"Too many security failures", QStringLiteral("Too many security failures")},
        {"  \n\t ", QStringLiteral("设备拒绝了远程桌面连接。")},
        {"", QStringLiteral("设备拒绝了远程桌面连接。")},
        {"\xe6\x8b\x92\xe7\xbb\x9d\xff", QStringLiteral("拒绝\uFFFD")}, // malformed UTF-8 is replaced
    };
    for (const auto &entry : cases) {
        // No security types at all.
        RfbTestSession listed;
        listed.start();
        listed.greet();
        // A count of zero types means refusal, and the reason text follows it directly.
        listed.server.send(u8(0) + reason(entry.reason));
        EXPECT_EQ(listed.failure(), entry.shown);
        // A failed SecurityResult on 3.8.
        RfbTestSession result;
        result.start();
        result.greet();
        // Type 1 needs no credentials, so the result comes next; a non-zero result on 3.8 is
        // followed by a reason.
        offer(result, {1});
        result.server.send(u32(1) + reason(entry.reason));
        EXPECT_EQ(result.failure(), entry.shown);
    }
}

TEST(RfbHandshake, KeepsOnlyTheStartOfAVeryLongReason)
{
    RfbTestSession session;
    session.start();
    session.greet();
    // Seven bytes of text plus 2 MiB of filler. Of these, 4096 characters are shown: "denied " and
    // 4089 times "x".
    const QByteArray longReason = QByteArray("denied ") + QByteArray(2 * 1024 * 1024, 'x');
    session.server.send(u8(0) + reason(longReason));
    const QString shown = session.failure();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("denied xxx")));
    EXPECT_EQ(shown.size(), 4096);
}

TEST(RfbHandshake, ReadsTheSecurityResultOfNoneOnlyWhenSpeaking38)
{
    RfbTestSession modern;
    modern.start();
    modern.greet();
    offer(modern, {1});
    // offer() has already taken the type byte, so anything left here would be the client's init
    // message sent too early.
    EXPECT_TRUE(modern.server.receiveAvailable().isEmpty()) << "the client waits for the SecurityResult";
    modern.server.send(u32(0));
    modern.finishInit(640, 480);
    EXPECT_EQ(modern.client->state(), RfbConnectionState::Connected);

    RfbTestSession old;
    old.start();
    EXPECT_EQ(old.greet("RFB 003.003\n"), QByteArray("RFB 003.003\n"));
    // On 3.3 the server decides the type and sends it as four bytes. After type 1 the init
    // exchange follows at once, so a client waiting for a result would get stuck here.
    old.server.send(u32(1));
    old.finishInit(640, 480);
    EXPECT_EQ(old.client->state(), RfbConnectionState::Connected);
}

TEST(RfbHandshake, AnswersTheVncChallengeWithTheFirstEightPasswordCharacters)
{
    // A fixed challenge makes the expected response the same on each run.
    const QByteArray challenge = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    // The second password differs only after its eighth character, so both must give the response
    // for "secret12".
    for (const QString password : {QStringLiteral("secret12"), QStringLiteral("secret12-and-more")}) {
        RfbTestSession session(password);
        session.start();
        session.greet();
        offer(session, {2});
        session.server.send(challenge);
        EXPECT_EQ(session.server.receive(16).toHex(), referenceVncResponse(challenge, "secret12").toHex());
        session.server.send(u32(0));
        session.finishInit(800, 600);
        EXPECT_EQ(session.client->state(), RfbConnectionState::Connected);
    }
    EXPECT_EQ(vncAuthResponse(challenge, QString()).toHex(), referenceVncResponse(challenge, "").toHex())
        << "an empty password is a weak DES key, still used as it is";
}

TEST(RfbHandshake, ReportsAWrongPasswordByVersion)
{
    RfbTestSession old;
    old.start();
    old.greet("RFB 003.003\n");
    // A 3.3 server names type 2 and can send its challenge straight after it, with no choice from
    // the client in between.
    old.server.send(u32(2) + QByteArray(16, '\x07'));
    old.server.receive(16);
    // A failed result on 3.3 carries no reason, so the client supplies its own text for a wrong
    // password. The 3.8 session below gets a reason and shows that instead.
    old.server.send(u32(1));
    EXPECT_EQ(old.failure(), QStringLiteral("VNC 密码不正确。"));

    RfbTestSession modern;
    modern.start();
    modern.greet();
    offer(modern, {2});
    modern.server.send(QByteArray(16, '\x07'));
    modern.server.receive(16);
    modern.server.send(u32(1) + reason("Authentication failed"));
    EXPECT_EQ(modern.failure(), QStringLiteral("Authentication failed"));
}

TEST(RfbHandshake, RefusesSecurityTypesAVersion33ServerPicksThatItDoesNotSpeak)
{
    // A 3.3 client cannot ask for another type, so one it does not support ends the handshake.
    for (const quint32 type : {0u, 5u, 16u}) {
        RfbTestSession session;
        session.start();
        session.greet("RFB 003.003\n");
        session.server.send(u32(type));
        EXPECT_EQ(session.failure(), QStringLiteral("设备使用了不受支持的 VNC 认证方式。"));
    }
}

TEST(RfbHandshake, ReportsEachVeNCryptRefusal)
{
    // A list with one entry, sub-type 256, which sends the credentials without TLS.
    const QByteArray plainOnly = u8(1) + u32(256);
    // A script reads as version, version status, number of sub-types, sub-types, and last the
    // answer to the client's choice; each row stops at the byte that makes the client fail.
    // Versions 0.1 and 1.0 are turned down with 0.0, while 0.3 is answered with 0.2 and goes on.
    // In the last two rows the final byte, 0 or 7, is not the 1 that would accept the sub-type.
    const struct {
        QByteArray script;
        QString message;
        QByteArray versionSent;
    } cases[] = {
        {u8(0) + u8(1), QStringLiteral("设备的 VeNCrypt 版本不受支持。"), QByteArray(2, '\0')},
        {u8(1) + u8(0), QStringLiteral("设备的 VeNCrypt 版本不受支持。"), QByteArray(2, '\0')},
        {u8(0) + u8(2) + u8(255), QStringLiteral("VeNCrypt 版本协商失败。"), QByteArray("\x00\x02", 2)},
        {u8(0) + u8(2) + u8(0) + u8(0), QStringLiteral("设备未提供 VeNCrypt 认证子类型。"), QByteArray("\x00\x02", 2)},
        {u8(0) + u8(2) + u8(0) + u8(2) + u32(257) + u32(2), QStringLiteral("设备的 VeNCrypt 认证方式暂不支持。"),
         QByteArray("\x00\x02", 2)},
        {u8(0) + u8(3) + u8(0) + u8(1) + u32(262) + u8(0), QStringLiteral("设备拒绝了 VeNCrypt 认证。"),
         QByteArray("\x00\x02", 2)},
        {u8(0) + u8(2) + u8(0) + plainOnly + u8(7), QStringLiteral("设备拒绝了 VeNCrypt 认证。"),
         QByteArray("\x00\x02", 2)},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.message.toStdString());
        RfbTestSession session;
        session.start();
        session.greet();
        offer(session, {19});
        session.server.send(entry.script);
        EXPECT_EQ(session.failure(), entry.message);
        // offer() consumed the type byte, so the next two bytes are the version the client
        // answered with.
        EXPECT_EQ(session.server.receive(2), entry.versionSent);
    }
}

TEST(RfbHandshake, VeNCryptPlainWorksWithAndWithoutTheServersAcknowledgement)
{
    // The length of the user name, which is 0, the length of the password, which is 8, and then
    // the password: 16 bytes in total.
    const QByteArray credentials = u32(0) + u32(8) + QByteArray("secret12");
    // The server acknowledges the sub-type, then reads the credentials.
    RfbTestSession preferring;
    EXPECT_EQ(chooseVeNCryptSubType(preferring, {256, 259}), u32(259)) << "TLSPlain goes before Plain";

    RfbTestSession plain;
    EXPECT_EQ(chooseVeNCryptSubType(plain, {256}), u32(256));
    // Without TLS the client sends its credentials right after the sub-type and does not wait for
    // an acknowledgement. That lets both kinds of server work.
    EXPECT_EQ(plain.server.receive(credentials.size()), credentials);
    // The first byte tells the two kinds apart: 1 is the acknowledgement, and the four-byte result
    // comes after it.
    plain.server.send(u8(1) + u32(0));
    plain.finishInit(320, 240);
    EXPECT_EQ(plain.client->state(), RfbConnectionState::Connected);

    // TigerVNC reads the credentials at once and answers with the SecurityResult.
    for (const bool accepted : {true, false}) {
        RfbTestSession direct;
        chooseVeNCryptSubType(direct, {256});
        EXPECT_EQ(direct.server.receive(credentials.size()), credentials);
        if (accepted) {
            direct.server.send(u32(0));
            direct.finishInit(320, 240);
            EXPECT_EQ(direct.client->state(), RfbConnectionState::Connected);
        } else {
            direct.server.send(u32(1) + reason("Authentication failure: invalid password or username"));
            EXPECT_EQ(direct.failure(), QStringLiteral("Authentication failure: invalid password or username"));
        }
    }

    // An acknowledgement of 0 refuses, and the server hangs up.
    RfbTestSession refused;
    chooseVeNCryptSubType(refused, {256});
    refused.server.send(u8(0));
    // The hang-up settles what the single zero meant: no rest of a result can follow, so it was a
    // refusal.
    refused.server.close();
    EXPECT_EQ(refused.failure(), QStringLiteral("设备拒绝了 VeNCrypt 认证。"));
}

TEST(RfbHandshake, VeNCryptOverTlsSendsTheCredentialsEncrypted)
{
    // Comes before the first TLS session, whose handshake needs the certificate to be trusted.
    ScriptedRfbServer::trustTestCertificate();
    for (const quint32 subType : {262u, 259u}) {
        RfbTestSession session;
        // Plain is listed first and still loses to a sub-type with TLS, and 262 wins over 259 when
        // both are there.
        EXPECT_EQ(chooseVeNCryptSubType(session, {256, subType, 259}), u32(subType));
        // Unlike the sub-type without TLS, this one waits: both sides begin TLS after the
        // acknowledgement, so earlier bytes would go out in the clear.
        EXPECT_TRUE(session.server.receiveAvailable().isEmpty()) << "nothing before the acknowledgement";
        session.server.send(u8(1));
        ASSERT_TRUE(session.server.startTls());
        // Read through the server's TLS layer, so these are the decrypted 16 bytes: two lengths of
        // four and a password of eight.
        EXPECT_EQ(session.server.receive(16), u32(0) + u32(8) + QByteArray("secret12"));
        session.server.send(u32(0));
        session.finishInit(1024, 768);
        EXPECT_EQ(session.client->state(), RfbConnectionState::Connected);
    }

    // A certificate the system does not trust fails the connection, saying so.
    RfbTestSession untrusted;
    chooseVeNCryptSubType(untrusted, {262});
    // The acknowledgement goes only now: the client's TLS hello must not reach the
    // server before it starts its side of the handshake.
    untrusted.server.send(u8(1));
    untrusted.server.startTls(false);
    EXPECT_EQ(untrusted.failure(), RfbClient::untrustedCertificateMessage());
    EXPECT_TRUE(untrusted.server.receiveAvailable().isEmpty()) << "no credentials reach the server";
}

TEST(RfbHandshake, SkipsALongDesktopNameAndRefusesAScreenAboveTheLimit)
{
    RfbTestSession named;
    named.start();
    named.greet();
    offer(named, {1});
    named.server.send(u32(0));
    named.server.receive(1);
    // The init message is sent by hand for its 3 MiB name. The client must read past the name to
    // stay in step with the stream and become connected.
    named.server.send(serverInit(1920, 1080, QByteArray(3 * 1024 * 1024, 'n')));
    ASSERT_TRUE(spinUntil([&] { return named.client->state() == RfbConnectionState::Connected; }));
    EXPECT_EQ(named.client->framebufferWidth(), 1920);
    EXPECT_EQ(named.client->framebufferHeight(), 1080);

    RfbTestSession huge;
    huge.start();
    huge.greet();
    offer(huge, {1});
    huge.server.send(u32(0));
    huge.server.receive(1);
    // The largest size that the two 16-bit fields can hold, about 4.29 billion pixels. The message
    // has to name the size the server asked for.
    huge.server.send(serverInit(65535, 65535));
    EXPECT_EQ(huge.failure(), RfbClient::screenTooLargeMessage(65535, 65535));
    EXPECT_TRUE(huge.failure().contains(QStringLiteral("65535 × 65535")));
}

TEST(RfbHandshake, FailsWhenTheServerIsAbsentOrHangsUp)
{
    // Listening briefly and closing again yields a port number with no listener behind it, so the
    // connection is refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    RfbClient refused(QStringLiteral("pw"), port);
    runTask(refused.connect());
    EXPECT_EQ(refused.state(), RfbConnectionState::Failed);
    EXPECT_EQ(refused.errorMessage(),
              QStringLiteral("无法连接到远程桌面，请确认设备已开启 VNC 服务（端口 %1）。").arg(port));

    RfbTestSession hungUp;
    hungUp.start();
    // Seven of the greeting's twelve bytes: the connection is lost while the client waits for the
    // rest, which has a different message from a connection that never opened.
    hungUp.server.send("RFB 003");
    hungUp.server.close();
    EXPECT_EQ(hungUp.failure(), QStringLiteral("远程桌面连接已断开。"));
}

TEST(RfbHandshake, DisposingMidHandshakeLeavesTheStateAndReportsNothing)
{
    RfbTestSession session;
    session.start();
    session.greet();
    // The spy is attached after the greeting, so it counts changes from dispose() onwards and none
    // from the start.
    QSignalSpy changes(session.client.get(), &RfbClient::changed);
    session.client->dispose();
    // The pending connect() must still end, or whatever waits for it would hang.
    EXPECT_TRUE(session.waitForEnd()) << "connect() completes";
    // A refusal that would fail a live session; after dispose() it must change neither the state
    // nor the message.
    session.server.send(u8(0) + reason("late"));
    session.server.settle();
    EXPECT_EQ(session.client->state(), RfbConnectionState::Connecting);
    EXPECT_TRUE(session.client->errorMessage().isEmpty());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(spinUntil([&] { return session.server.socket()->state() != QAbstractSocket::ConnectedState; }))
        << "the connection is closed";
}
