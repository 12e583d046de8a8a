// The ROM-loader simulator against an independent client: esptool-js (pinned by
// esptool_js/package-lock.json, installed into the build folder by ./dev) driven by node
// through a Web Serial stand-in. Skips when node is absent or the package could not be
// installed.
#include "esp_rom_simulator.h"
#include "support/fake_serial_device_service.h"
#include "support/task_outcome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// The connection goes out through the pointer because the caller looks only at the task's outcome.
// Service and pointer must both stay valid until the task has finished.
QCoro::Task<> openInto(FakeSerialDeviceService *service, std::shared_ptr<SerialConnection> *connection)
{
    SerialConnectionOptions options;
    options.portName = QStringLiteral("/dev/ttyUSB0");
    auto opening = service->open(options);
    *connection = co_await opening;
}

// Null, or anything else that is not a boolean, becomes nullopt, so a message that sets only DTR
// does not turn into a request to drive RTS low.
std::optional<bool> optionalFlag(const nlohmann::json &value)
{
    return value.is_boolean() ? std::optional<bool>(value.get<bool>()) : std::nullopt;
}

// One run of the client: the chip to simulate, the baud rate to ask for, and the chip name the
// client must report.
struct CrossCheck {
    EmbeddedChipFamily chip;
    int baudRate;
    const char *expectedName;
};

} // namespace

// The client runs as a child process for each case. Its plan goes on the command line, its writes,
// line changes and baud rates come back as JSON lines on standard output, and bytes from the
// simulated chip go to its standard input. Flash contents and the request log are compared after
// it exits.
TEST(EspRomSimulatorCrossCheck, EsptoolJsDetectsTheChipAndFlashesItByteExact)
{
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        GTEST_SKIP() << "node is not installed";
    const QString folder = QStringLiteral(ESPTOOL_JS_FOLDER);
    if (!QFile::exists(folder + QStringLiteral("/node_modules/esptool-js/package.json")))
        GTEST_SKIP() << "esptool-js is not installed in " << folder.toStdString() << " (./dev installs it with npm)";

    // The ESP32 appears twice so that one case leaves 115200 and reaches the check of the changed
    // rate near the end.
    const CrossCheck cases[] = {
        {EmbeddedChipFamily::esp32, 115200, "ESP32"},
        {EmbeddedChipFamily::esp32, 460800, "ESP32"},
        {EmbeddedChipFamily::esp32s3, 115200, "ESP32-S3"},
        {EmbeddedChipFamily::esp32c3, 115200, "ESP32-C3"},
    };
    for (const CrossCheck &check : cases) {
        SCOPED_TRACE(testing::Message() << check.expectedName << " at " << check.baudRate);
        // A new simulator for each case keeps the flash contents and requests of one case out of
        // the checks of the next.
        auto rom = std::make_shared<EspRomSimulator>(EspRomSimulator::Options{check.chip});
        FakeSerialDeviceService service;
        service.setPeer(rom);
        std::shared_ptr<SerialConnection> connection;
        ASSERT_TRUE(runTask(openInto(&service, &connection)).finished);
        auto fake = std::dynamic_pointer_cast<FakeSerialConnection>(connection);
        ASSERT_TRUE(fake);

        // The seed differs between cases but is fixed for each, so the images are repeatable.
        QRandomGenerator random(quint32(check.baudRate) + quint32(check.chip));
        QByteArray first(3000, '\0');
        QByteArray second(5000, '\0');
        for (char &byte : first)
            byte = char(random.bounded(256));
        for (char &byte : second)
            byte = char(random.bounded(256));
        // nlohmann turns a list of pairs that start with a string into an object and other lists
        // into an array, so the brace levels matter: segments becomes an array of two objects. Hex
        // carries arbitrary bytes through JSON text.
        const nlohmann::json plan = {
            {"baud", check.baudRate},
            {"segments",
             {{{"offset", 0x1000}, {"hex", first.toHex().toStdString()}},
              {{"offset", 0x10000}, {"hex", second.toHex().toStdString()}}}}};

        QProcess node;
        // Holds the unfinished last line between reads, since a pipe can deliver a message in
        // pieces.
        QByteArray pending;
        QString clientLog;
        nlohmann::json result;
        // Each chunk from the chip becomes one line. The newline marks the end of a message for
        // the client, and dump() without an indent puts none inside it.
        QObject::connect(fake->input(), &SerialInputStream::received, &node, [&](const QByteArray &chunk) {
            const nlohmann::json message = {{"t", "r"}, {"d", chunk.toHex().toStdString()}};
            node.write(QByteArray::fromStdString(message.dump()) + '\n');
        });
        fake->input()->listen();
        QObject::connect(&node, &QProcess::readyReadStandardOutput, &node, [&] {
            pending += node.readAllStandardOutput();
            qsizetype newline;
            // One read can hold several lines or part of one. With "ab\ncd" pending, "ab" is
            // handled and "cd" waits for the rest of its line.
            while ((newline = pending.indexOf('\n')) >= 0) {
                const QByteArray line = pending.left(newline);
                pending.remove(0, newline + 1);
                // esptool-js logs some lines to standard output itself.
                const nlohmann::json message = nlohmann::json::parse(line.toStdString(), nullptr, false);
                // With exceptions turned off, text that is not JSON parses to a discarded value,
                // which is not an object. Such lines are kept for the failure message.
                if (!message.is_object()) {
                    clientLog += QString::fromUtf8(line) + u'\n';
                    continue;
                }
                const std::string type = message.value("t", "");
                if (type == "w") {
                    fake->write(QByteArray::fromHex(QByteArray::fromStdString(message["d"].get<std::string>())));
                } else if (type == "s") {
                    fake->setSignals(optionalFlag(message["dtr"]), optionalFlag(message["rts"]));
                } else if (type == "baud" || type == "open") {
                    const int baud = message["baud"].get<int>();
                    // An open message carries a rate as well, so the rate is set only where it
                    // differs from the current one.
                    if (baud != fake->baudRate())
                        fake->setBaudRate(baud);
                } else if (type == "done" || type == "error") {
                    // Success and failure are both stored here, and the type is checked once the
                    // process has ended.
                    result = message;
                }
            }
        });
        node.start(QStringLiteral("node"),
                   {QStringLiteral(ESPTOOL_JS_BRIDGE), folder, QString::fromStdString(plan.dump())});
        ASSERT_TRUE(spinUntil([&] { return node.state() == QProcess::NotRunning; }, 120000));
        // Joins the client's plain output lines with its standard error, so a failed case shows
        // what the client reported.
        const QString log = clientLog + QString::fromUtf8(node.readAllStandardError());
        ASSERT_EQ(result.value("t", ""), "done") << result.dump() << "\n" << log.toStdString();
        EXPECT_EQ(result.value("chip", ""), check.expectedName);
        EXPECT_EQ(rom->flash(0x1000, first.size()), first);
        EXPECT_EQ(rom->flash(0x10000, second.size()), second);
        EXPECT_EQ(rom->bootMode(), EspRomSimulator::BootMode::running) << "the RTS pulse reboots into the firmware";
        EXPECT_EQ(rom->garbledWrites(), 0);
        if (check.baudRate != 115200) {
            bool dataAtNewRate = false;
            // One data request at the new rate is enough. A client that asked for the change but
            // went on sending data at 115200 would leave the flag false.
            for (const auto &request : rom->requests())
                dataAtNewRate = dataAtNewRate || (request.op == 0x03 && request.baudRate == check.baudRate);
            EXPECT_TRUE(dataAtNewRate);
        }
        std::printf("%s on the simulated %s at %d baud: blocks of %d bytes, %lld requests, codes seen:",
                    "esptool-js", check.expectedName, check.baudRate, result.value("writeSize", 0),
                    static_cast<long long>(rom->requests().size()));
        // Keeps each code once, in the order of its first use, so the printed line shows how the
        // session unfolded.
        QList<quint8> codes;
        for (quint8 code : rom->requestCodes()) {
            if (!codes.contains(code))
                codes.append(code);
        }
        for (quint8 code : codes)
            std::printf(" 0x%02x", code);
        std::printf("\n");
        fake->close();
    }
}
