/*
 * Pins how raw tool text becomes advice for the user. interpretLeRobotPrompt turns a prompt into a
 * message and the input its buttons send, and LeRobotPromptAccumulator applies this to output that
 * arrives in pieces. interpretLeRobotFailure takes the command ID, the error and further output,
 * and classifies the failure. Both work on tables of real-looking tool text, where the wording of
 * the match and the order of the rules decide the result. The last test also sets a process
 * environment variable, because the runtime advice depends on it.
 */
#include "lerobot/output/lerobot_failure_interpreter.h"
#include "lerobot/output/lerobot_prompt_interpreter.h"

#include "support/scoped_environment.h"

#include <gtest/gtest.h>

TEST(LeRobotPromptInterpreterTest, ToolPrompts)
{
    // input is what the main button sends. An empty string means Enter alone, while nullopt means
    // the text asks for no answer, so the two must not be mixed up.
    struct Row {
        const char *text;
        const char *message;
        std::optional<LeRobotPromptKind> kind;
        std::optional<QString> input;
        std::optional<QString> secondaryInput;
    };
    using K = LeRobotPromptKind;
    // Port names are read with or without quotes, and an empty one gives a message without a name.
    // A motor the interpreter has no name for, such as tail, is called the current motor instead
    // of failing. Letter case does not matter, as the calibration row in capitals shows.
    const Row rows[] = {
        {"Finding all available ports for the MotorsBus.", "正在读取当前串口列表。", {}, {}, {}},
        {"Remove the USB cable from your MotorsBus and press Enter when done.",
         "请拔下当前要识别的机械臂 USB 线，然后点击“已拔下，继续”。", {}, QString(), {}},
        {"The port of this MotorsBus is '/dev/tty.usbmodem1101'", "已识别到串口：/dev/tty.usbmodem1101。", {}, {}, {}},
        {"The port of this MotorsBus is /dev/ttyACM0", "已识别到串口：/dev/ttyACM0。", {}, {}, {}},
        {"The port of this MotorsBus is ''", "串口已识别。", {}, {}, {}},
        {"Reconnect the USB cable.", "串口已识别，请重新连接 USB 线。", {}, {}, {}},
        {"Could not detect the port. No difference was found (['/dev/ttyACM0']).",
         "未检测到端口变化。请确认只拔下目标机械臂的 USB 线后重试。", {}, {}, {}},
        {"Could not detect the port. More than one port was found.",
         "检测到多个端口变化。请一次只拔下一个机械臂 USB 线后重试。", {}, {}, {}},
        {"Connect the controller board to the 'wrist_roll' motor only and press enter.",
         "先关闭机械臂电源，只把 Lattivo 三针总线线连接到腕部旋转舵机，确认该舵机没有再串联其他舵机；重新接通电源后点击“已单独连接并通电”。",
         {}, QString(), {}},
        {"Connect the controller board to the 'tail' motor only and press enter.",
         "先关闭机械臂电源，只把 Lattivo 三针总线线连接到当前舵机，确认该舵机没有再串联其他舵机；重新接通电源后点击“已单独连接并通电”。",
         {}, QString(), {}},
        {"'Gripper' motor id set to 6", "夹爪舵机 ID 已写入为 6。", {}, {}, {}},
        {"Press ENTER to use provided calibration file associated with the id arm, or type 'c' and press ENTER to run calibration:",
         "检测到已有校准文件。可直接复用，也可以重新校准。", K::calibrationExisting, QString(), QStringLiteral("c")},
        {"Move so101_follower to the middle of its range of motion and press ENTER....",
         "请摆成 L 形中位姿势：底座朝正前，上臂接近竖直，前臂接近水平，腕部与前臂成直线，夹爪半开。", K::calibrationNeutral, QString(), {}},
        {"Move all joints sequentially through their entire ranges of motion.\nRecording positions. Press ENTER to stop...",
         "请依次缓慢移动底座、肩部、肘部、腕部俯仰和夹爪到两端；腕部旋转无需操作，会使用完整一圈范围。", K::calibrationRange, QString(), {}},
        {"Writing calibration file associated with the id arm to the motors", "正在把已有校准写入电机。", {}, {}, {}},
        {"Calibration saved to /ws/lerobot/calibration/robots/so_follower/arm.json",
         "校准已保存。后续会按当前机械臂 ID 自动复用。", K::calibrationSaved, {}, {}},
        {"CALIBRATION SAVED TO /ws/arm.json", "校准已保存。后续会按当前机械臂 ID 自动复用。", K::calibrationSaved, {}, {}},
        // No single line holds the prompt: the flat text does.
        {"Move so101_follower to the\nmiddle of its range of motion and press ENTER....",
         "请摆成 L 形中位姿势：底座朝正前，上臂接近竖直，前臂接近水平，腕部与前臂成直线，夹爪半开。", K::calibrationNeutral, QString(), {}},
        // The last line that is a prompt wins.
        {"Finding all available ports for the MotorsBus.\nsome log\nRemove the USB cable from your MotorsBus and press Enter\nplain",
         "请拔下当前要识别的机械臂 USB 线，然后点击“已拔下，继续”。", {}, QString(), {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        // The whole text goes in at once, so rows with line breaks test the choice between lines
        // as well as the match itself.
        const auto hint = interpretLeRobotPrompt(QString::fromUtf8(row.text));
        ASSERT_TRUE(hint);
        EXPECT_EQ(hint->message, QString::fromUtf8(row.message));
        EXPECT_EQ(hint->kind, row.kind);
        EXPECT_EQ(hint->input, row.input);
        EXPECT_EQ(hint->secondaryInput, row.secondaryInput);
        // A main button label exists exactly when there is input to send. Otherwise the page would
        // show a button that does nothing, or wait for an answer with no button to give it.
        EXPECT_EQ(hint->primaryLabel.has_value(), row.input.has_value());
    }
    // This prompt has two answers: Enter reuses the calibration file, and the second button,
    // labelled here, stands for the c that starts a new one.
    EXPECT_EQ(interpretLeRobotPrompt(QStringLiteral("Press ENTER to use provided calibration file"))->secondaryLabel,
              QStringLiteral("重新校准"));
    // Blank lines and ordinary log text give no hint, so a caller can pass in everything the tool
    // prints.
    EXPECT_FALSE(interpretLeRobotPrompt(QStringLiteral(" \n \n")));
    EXPECT_FALSE(interpretLeRobotPrompt(QStringLiteral("INFO nothing here")));
}

TEST(LeRobotPromptInterpreterTest, AccumulatorReportsAPromptOnceAcrossChunks)
{
    // One accumulator sees all four chunks, because what it keeps from one call decides the result
    // of the next.
    LeRobotPromptAccumulator accumulator;
    EXPECT_FALSE(accumulator.add(QString()));
    // The half sentence does not match yet. It has to be kept, since the next chunk holds only the
    // words that complete it.
    EXPECT_FALSE(accumulator.add(QStringLiteral("Remove the USB cable from your MotorsBus")));
    const auto hint = accumulator.add(QStringLiteral(" and press Enter when done."));
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->primaryLabel, QStringLiteral("已拔下，继续"));
    // The text is dropped once it has given a hint. If it stayed, the line break that follows
    // would match the same prompt again and report it twice.
    EXPECT_TRUE(accumulator.tail().isEmpty());
    EXPECT_FALSE(accumulator.add(QStringLiteral("\n")));

    LeRobotPromptAccumulator long_;
    // Text that never matches must not pile up: of 5000 characters 4096 are kept. A prompt spread
    // over more than that could not be joined.
    long_.add(QString(5000, u'x'));
    EXPECT_EQ(long_.tail().size(), 4096);
}

TEST(LeRobotFailureInterpreterTest, Classification)
{
    // Without a kind the interpreter must return no hint at all, and the empty title of such a row
    // is not compared.
    struct Row {
        const char *command;
        const char *error;
        std::optional<LeRobotFailureKind> kind;
        const char *title;
    };
    using K = LeRobotFailureKind;
    // The command shapes the title as well as the error does: a 401 speaks of write access for an
    // upload, of read access for dataset info, and of the repository in general for an evaluation.
    // Some texts fit several rules, so order counts. The denied serial port also says it could not
    // be opened, yet must be reported as a permission problem. A change to one pattern can thus
    // move rows that belong to another.
    const Row rows[] = {
        {"ports.find.leader", "无法启动任务，OrvexDeck 将自动检查 SO-ARM101 支持文件。", K::runtimeIncomplete, "SO-ARM101 支持文件需要修复。"},
        {"motors.check.follower", "serial.serialutil.SerialException: [Errno 13] could not open port /dev/ttyUSB0: Permission denied",
         K::serialPermission, "没有串口访问权限。"},
        {"calibrate.leader", "could not open port COM3: FileNotFoundError", K::serialUnavailable, "机械臂串口不可用。"},
        {"teleoperate.start", "OSError: [Errno 5] Input/output error on /dev/ttyACM0", K::serialUnavailable, "机械臂串口不可用。"},
        {"camera.scan", "Not authorized to capture video", K::cameraPermission, "OrvexDeck 没有摄像机权限。"},
        {"dataset.record", "VIDEOIO(V4L2:/dev/video0): can't open camera by index", K::cameraUnavailable, "摄像机无法打开。"},
        {"teleoperate.start", "/dev/video0: Device or resource busy (camera)", K::cameraUnavailable, "摄像机无法打开。"},
        {"teleoperate.start", "Calibration file not found", K::calibrationMissing, "没有找到当前机械臂的校准数据。"},
        {"dataset.upload", "HTTPError: 401 Unauthorized", K::repositoryAccess, "Hugging Face 登录无效或当前账号没有写入权限。"},
        {"dataset.info", "401 Unauthorized", K::repositoryAccess, "数据集不存在或当前账号没有读取权限。"},
        {"evaluate.policy", "RepositoryNotFoundError", K::repositoryAccess, "Hugging Face 账号没有访问该仓库的权限。"},
        {"policy.train", "error: 'policy.repo_id' argument missing", K::policyRepositoryMissing, "上传策略前需要填写策略仓库 ID。"},
        {"evaluate.policy", "torch.OutOfMemoryError: CUDA out of memory", K::acceleratorOutOfMemory, "运行设备显存不足。"},
        {"policy.train", "CUDA out of memory", K::acceleratorOutOfMemory, "训练设备显存不足。"},
        {"policy.train", "FileExistsError: Output directory /x already exists", K::outputDirectoryExists, "训练输出目录已存在。"},
        {"model.smolvla.prepare", "ORVEXDECK_MODEL_ERROR insufficient_space", K::modelStorage, "模型准备空间不足。"},
        {"policy.train", "OSError: [Errno 28] No space left on device", K::storageExhausted, "训练结果保存空间不足。"},
        {"dataset.record", "No space left on device", K::storageExhausted, "数据保存空间不足。"},
        {"dataset.info", "Disk quota exceeded", K::storageExhausted, "OrvexDeck 工作区磁盘空间不足。"},
        {"runtime.info", "ModuleNotFoundError: No module named 'lerobot'", K::runtimeIncomplete, "SO-ARM101 支持文件不完整。"},
        // An earlier rule wins over the missing module.
        {"calibrate.leader", "calibration missing; No module named 'x'", K::calibrationMissing, "没有找到当前机械臂的校准数据。"},
        {"motors.check.leader", "RuntimeError: Missing motor names: gripper", K::motorUnavailable, "机械臂舵机检查未通过。"},
        {"dataset.upload", "429 Client Error: Too Many Requests", K::networkUnavailable, "Hugging Face 请求过于频繁。"},
        {"dataset.upload", "ProxyError('Unable to connect to proxy')", K::networkUnavailable, "代理连接失败。"},
        {"dataset.upload", "SSLError: certificate verify failed", K::networkUnavailable, "安全网络连接验证失败。"},
        {"dataset.upload", "ReadTimeout: timed out", K::networkUnavailable, "Hub 连接超时。"},
        {"dataset.upload", "Max retries exceeded with url", K::networkUnavailable, "网络服务暂时不可达。"},
        // A permission error without a serial device falls through.
        {"policy.train", "PermissionError: Permission denied: '/ws/out'", std::nullopt, ""},
        {"policy.train", "Traceback: ValueError: something else", std::nullopt, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.command) + ": " + row.error);
        // The third argument stays empty here, so the error text alone has to lead to the kind.
        const auto hint = interpretLeRobotFailure(QString::fromUtf8(row.command), QString::fromUtf8(row.error), QString());
        // This has to be an assert: the lines below read both optionals, and a mismatch would let
        // them read an empty one.
        ASSERT_EQ(hint.has_value(), row.kind.has_value());
        if (!hint)
            continue;
        EXPECT_EQ(hint->kind, *row.kind);
        EXPECT_EQ(hint->title, QString::fromUtf8(row.title));
        // The wording is not compared for these rows, but a classified failure must come with some
        // advice.
        EXPECT_TRUE(hint->guidance && !hint->guidance->isEmpty());
    }
    // The error is empty here and the match comes from the third argument, so both texts are
    // searched, in lower case too. The space to free depends on the task: 5 GB for training, 2 GB
    // for recording.
    EXPECT_TRUE(interpretLeRobotFailure(QStringLiteral("policy.train"), QString(), QStringLiteral("no space left on device"))
                    ->guidance->contains(QStringLiteral("5 GB")));
    EXPECT_TRUE(interpretLeRobotFailure(QStringLiteral("dataset.record"), QStringLiteral("no space left on device"), QString())
                    ->guidance->contains(QStringLiteral("2 GB")));
}

// A runtime the task found incomplete is repaired on the runtime gate: the advice promises
// online repair only where a manifest host is set, else the gate's account of what to set.
TEST(LeRobotFailureInterpreterTest, RuntimeAdvicePromisesOnlineRepairOnlyWithAHost)
{
    // The advice is made of two parts. This first one depends on the failure, the second on the
    // host, so two rows and three hosts check six full sentences.
    struct Row {
        const char *command;
        const char *error;
        const char *guidanceStart;
    } rows[] = {
        {"ports.find.leader", "无法启动任务，OrvexDeck 将自动检查 SO-ARM101 支持文件。",
         "OrvexDeck 正在自动检查随软件提供的文件；若本地修复失败，"},
        {"runtime.info", "ModuleNotFoundError: No module named 'lerobot'", "OrvexDeck 会自动检查并修复；若本地文件无法使用，"},
    };
    // The last host is set and still expects the explanation, so a value that is merely not empty
    // does not earn the promise of online repair.
    struct Host {
        std::optional<QByteArray> value;
        const char *remedy;
    } hosts[] = {
        {QByteArray("runtimes.lab.internal"), "页面会提供在线修复。"},
        {std::nullopt, "页面会说明如何提供 SO-ARM101 支持文件。"},
        {QByteArray("downloads.orvexdeck.example"), "页面会说明如何提供 SO-ARM101 支持文件。"},
    };
    for (const Host &host : hosts) {
        // Created inside the loop, so its lifetime ends before the next host is set and one host
        // does not overlap another.
        ScopedEnvironment environment;
        // The interpreter takes no host argument, so the value can reach it only through the
        // environment. It must be set before the call below.
        environment.set("ORVEXDECK_RUNTIME_MANIFEST_HOST", host.value);
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(row.command) + " host " + host.value.value_or("(none)").toStdString());
            const auto hint = interpretLeRobotFailure(QString::fromUtf8(row.command), QString::fromUtf8(row.error), QString());
            ASSERT_TRUE(hint.has_value());
            // The whole text is compared, so a promise of repair left in beside the other remedy
            // would fail too.
            EXPECT_EQ(hint->guidance, QString::fromUtf8(row.guidanceStart) + QString::fromUtf8(host.remedy));
        }
    }
}
