/*
 * Checks the readers that turn tool output and calibration files into typed device data, without
 * any device attached. Camera listings, motor-check markers and joint-limit results are given as
 * inline text, while calibration files are written to a temporary folder and inspected by path.
 * The tests share no state. Most of the inputs are slightly damaged, to pin down which faults are
 * repaired with a default, which drop one entry and which refuse the whole result.
 */
#include "lerobot/devices/lerobot_calibration_inspection.h"
#include "lerobot/devices/lerobot_discovered_camera.h"
#include "lerobot/devices/lerobot_joint_limits_result.h"
#include "lerobot/devices/lerobot_motor_check_result.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

TEST(LeRobotCameraDiscoveryTest, FinderBlocks)
{
    // Five blocks give four cameras, because #2 has a blank id and is dropped. Unusable numbers
    // fall back to 640, 480 and 30, as in #1 and for the height of -1 in #4. An empty type stays
    // empty (#3), but an absent one becomes OpenCV (#4). The text also mixes line endings and
    // letter case, and 29.97 is rounded to 30.
    const QString output = QStringLiteral(
        "--- Detected Cameras ---\r\n"
        "Camera #0:\r\n"
        "  Name: OpenCV Camera @ 0\r\n"
        "  Type: OpenCV\r\n"
        "  Id: 0\r\n"
        "  Backend api: V4L2\r\n"
        "  Default stream profile:\r\n"
        "    Format: 0.0\r\n"
        "    Width: 1920\r\n"
        "    HEIGHT: 1080\r\n"
        "    Fps: 29.97\r\n"
        "--------------------\r\n"
        "Camera #1:\n"
        "  Type: OpenCV\n"
        "  Id: /dev/video2\n"
        "    width: 0\n"
        "    height: abc\n"
        "    fps: nan\n"
        "Camera #2:\n"
        "  Id:   \n"
        "  Type: OpenCV\n"
        "Camera #3:\n"
        "  Type:\n"
        "  Id: 4\n"
        "      Fps: 1e3\n"
        "Camera #4:\n"
        "  Id: 5\n"
        "    Width: 30.0\n"
        "    Height: -1\n");
    const QList<LeRobotDiscoveredCamera> cameras = parseLeRobotFindCamerasOutput(output);
    const QList<LeRobotDiscoveredCamera> expected{
        {"0", "OpenCV", 1920, 1080, 30},
        {"/dev/video2", "OpenCV", 640, 480, 30},
        {"4", "", 640, 480, 1000},
        {"5", "OpenCV", 30, 480, 30},
    };
    EXPECT_EQ(cameras, expected);
    EXPECT_TRUE(parseLeRobotFindCamerasOutput(QStringLiteral("no cameras\n")).isEmpty());
}

TEST(LeRobotCameraDiscoveryTest, LargestTwoBecomeFrontAndWrist)
{
    // Size decides before list order: c has 1920 x 1080 = 2073600 pixels against 307200 for b, so
    // c becomes the wrist camera although it comes later and is slower. The type is written in
    // lower case in the configuration.
    const QList<LeRobotCameraConfig> configs = discoveredCamerasToConfigs({
        {"a", "OpenCV", 1920, 1080, 30},
        {"b", "OpenCV", 640, 480, 30},
        {"c", "OpenCV", 1920, 1080, 15},
    });
    ASSERT_EQ(configs.size(), 2);
    EXPECT_EQ(configs.at(0), (LeRobotCameraConfig{"front", "opencv", "a", 1920, 1080, 30}));
    EXPECT_EQ(configs.at(1), (LeRobotCameraConfig{"wrist", "opencv", "c", 1920, 1080, 15}));
    const QList<LeRobotCameraConfig> single = discoveredCamerasToConfigs({{"0", "OpenCV", 640, 480, 30}});
    ASSERT_EQ(single.size(), 1);
    EXPECT_EQ(single.at(0).name, QStringLiteral("front"));
    EXPECT_TRUE(discoveredCamerasToConfigs({}).isEmpty());
}

TEST(LeRobotMotorCheckTest, MarkerAndValidity)
{
    // Of two markers the last one counts, and text before and after it on its line does no harm.
    // The argument of isValidFor() tells whether the leader is meant.
    const auto result = parseLeRobotMotorCheckResult(QStringLiteral(
        "ORVEXDECK_ARM_CHECK_OK role=leader motors=6 model=qj47kd bus=KelvadorMotorsBus\n"
        "noise ORVEXDECK_ARM_CHECK_OK role=follower motors=6 model=qj47kd bus=KelvadorMotorsBus tail\n"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->role, QStringLiteral("follower"));
    EXPECT_TRUE(result->isValidFor(false));
    EXPECT_FALSE(result->isValidFor(true));

    EXPECT_FALSE(parseLeRobotMotorCheckResult(QStringLiteral("ORVEXDECK_ARM_CHECK_OK role=Leader motors=6 model=qj47kd bus=KelvadorMotorsBus")));
    // A count too large for an integer refuses the marker instead of wrapping round to some other
    // number.
    EXPECT_FALSE(parseLeRobotMotorCheckResult(
        QStringLiteral("ORVEXDECK_ARM_CHECK_OK role=leader motors=99999999999999999999 model=qj47kd bus=KelvadorMotorsBus")));
    // Reading and judging are separate: five motors or another bus still parse, so a caller can
    // report what was found, and isValidFor() then refuses them.
    const auto five = parseLeRobotMotorCheckResult(QStringLiteral("ORVEXDECK_ARM_CHECK_OK role=leader motors=5 model=qj47kd bus=KelvadorMotorsBus"));
    ASSERT_TRUE(five);
    EXPECT_FALSE(five->isValidFor(true));
    const auto otherBus = parseLeRobotMotorCheckResult(QStringLiteral("ORVEXDECK_ARM_CHECK_OK role=leader motors=6 model=qj47kd bus=FeetechMotorsBus"));
    ASSERT_TRUE(otherBus);
    EXPECT_FALSE(otherBus->isValidFor(true));
}

TEST(LeRobotCalibrationInspectionTest, FilesAndTheirFirstFault)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Builds a fresh valid file on each call, with ids 1 to 6 in joint order, so a row's change
    // cannot leak into the next row.
    const auto joints = [] {
        nlohmann::ordered_json file;
        const char *keys[] = {"shoulder_pan", "shoulder_lift", "elbow_flex", "wrist_flex", "wrist_roll", "gripper"};
        int id = 1;
        for (const char *key : keys)
            file[key] = {{"id", id++}, {"drive_mode", 0}, {"homing_offset", -12}, {"range_min", 800}, {"range_max", 3200}};
        return file;
    };
    struct Row {
        const char *name;
        std::function<void(nlohmann::ordered_json &)> change; // none: write raw
        const char *raw;
        LeRobotCalibrationStatus status;
        const char *message;
    };
    using S = LeRobotCalibrationStatus;
    // An id of 0 counts as incomplete parameters, while 9 is a real id on the wrong joint and is
    // named in the message. A range is empty when both ends are 3200. In the last row the gripper
    // is spoiled first, yet the shoulder lift is reported, because the joints are checked in arm
    // order.
    const Row rows[] = {
        {"ready", [](auto &) {}, nullptr, S::ready, "已验证全部 6 个关节的校准数据。"},
        {"id as 3.0 and as text", [](auto &f) { f["elbow_flex"]["id"] = 3.0; f["wrist_flex"]["id"] = "4"; }, nullptr, S::ready,
         "已验证全部 6 个关节的校准数据。"},
        {"broken json", nullptr, "{\"shoulder_pan\": ", S::invalid, "校准文件无法读取或内容已损坏。"},
        {"not utf-8", nullptr, "{\"a\xff\": 1}", S::invalid, "校准文件无法读取或内容已损坏。"},
        {"array", nullptr, "[1, 2]", S::invalid, "校准文件格式不正确。"},
        {"seventh key", [](auto &f) { f["extra"] = 1; }, nullptr, S::invalid, "校准文件没有包含 SO-ARM101 的全部 6 个关节。"},
        {"joint missing", [](auto &f) { f.erase("gripper"); }, nullptr, S::invalid, "校准文件没有包含 SO-ARM101 的全部 6 个关节。"},
        {"joint not an object", [](auto &f) { f["shoulder_lift"] = 5; }, nullptr, S::invalid, "肩部抬升关节缺少校准参数。"},
        {"id zero", [](auto &f) { f["shoulder_pan"]["id"] = 0; }, nullptr, S::invalid, "底座旋转关节参数不完整。"},
        {"no drive mode", [](auto &f) { f["elbow_flex"].erase("drive_mode"); }, nullptr, S::invalid, "肘部关节参数不完整。"},
        {"null offset", [](auto &f) { f["elbow_flex"]["homing_offset"] = nullptr; }, nullptr, S::invalid, "肘部关节参数不完整。"},
        {"wrong id", [](auto &f) { f["wrist_roll"]["id"] = 9; }, nullptr, S::invalid, "腕部旋转关节舵机 ID 应为 5，当前为 9。"},
        {"empty range", [](auto &f) { f["gripper"]["range_min"] = 3200; }, nullptr, S::invalid, "夹爪关节没有记录有效活动范围。"},
        {"first fault wins", [](auto &f) { f["gripper"]["range_min"] = 3200; f["shoulder_lift"]["id"] = 7; }, nullptr, S::invalid,
         "肩部抬升关节舵机 ID 应为 2，当前为 7。"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The row's name becomes the file name, so it must not contain a slash.
        const QString path = folder.filePath(QString::fromUtf8(row.name) + QStringLiteral(".json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        if (row.change) {
            nlohmann::ordered_json content = joints();
            row.change(content);
            file.write(QByteArray::fromStdString(content.dump(2)));
        } else {
            file.write(row.raw);
        }
        // Closing flushes the buffered bytes; the inspection opens the file by its path and would
        // otherwise find it empty or cut short.
        file.close();
        const LeRobotCalibrationInspection inspection = inspectSoArm101CalibrationFile(path);
        EXPECT_EQ(inspection.status, row.status);
        EXPECT_EQ(inspection.message, QString::fromUtf8(row.message));
        EXPECT_EQ(inspection.path, path);
    }
    const QString absent = folder.filePath(QStringLiteral("none.json"));
    // An absent file has a status of its own, missing, so it can be told apart from one that
    // exists but is unusable.
    EXPECT_EQ(inspectSoArm101CalibrationFile(absent),
              (LeRobotCalibrationInspection{LeRobotCalibrationStatus::missing, absent, "没有找到当前机械臂 ID 对应的校准文件。"}));
}

TEST(LeRobotJointLimitsTest, ResultLine)
{
    // The valid line already carries oddities that must be accepted: a number given as text ("6")
    // and blanks around the saved path.
    const QString good = QStringLiteral(
        "ORVEXDECK_JOINT_LIMITS_RESULT {\"jointNames\":[\"a\",\"b\",\"c\",\"d\",\"e\",\"f\"],"
        "\"minJointPositions\":[1,2,3,4,5,\"6\"],\"maxJointPositions\":[7,8,9,10,11,12],"
        "\"minEndEffector\":[-0.1,0.02,0.0005],\"maxEndEffector\":[0.3,0.4,0.5],\"interrupted\":true,\"savedPath\":\" /x.json \"}");
    const auto result = parseLeRobotJointLimitsResult(QStringLiteral("log\r\n") + good + QStringLiteral("\r\nmore output\n"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->jointNames.size(), 6);
    EXPECT_TRUE(result->interrupted);
    EXPECT_EQ(result->savedPath, QStringLiteral("/x.json"));
    // Three decimals are shown, so the lower Z limit of 0.0005 appears as 0.001.
    EXPECT_EQ(result->summary(), QStringLiteral("已提前停止并保留有效数据，共记录 6 个关节。末端活动范围：X -0.100 至 0.300，Y 0.020 至 "
                                                "0.400，Z 0.001 至 0.500 米。"));

    struct Broken {
        const char *name;
        const char *from;
        const char *to;
    };
    // Each row swaps one piece of the good line. The from text must match it exactly, or the line
    // stays valid and the row fails.
    for (const Broken &row : {Broken{"two end values", "[-0.1,0.02,0.0005]", "[-0.1,0.02]"},
                              Broken{"no joints", R"(["a","b","c","d","e","f"])", "[]"},
                              Broken{"short minima", "[1,2,3,4,5,\"6\"]", "[1,2]"},
                              Broken{"unreadable minimum", "[1,2,3,4,5,\"6\"]", "[1,2,3,4,5,\"x\"]"}}) {
        SCOPED_TRACE(row.name);
        QString text = good;
        text.replace(QString::fromUtf8(row.from), QString::fromUtf8(row.to));
        EXPECT_FALSE(parseLeRobotJointLimitsResult(text));
    }
    // Only the last marker counts, even when it is broken.
    EXPECT_FALSE(parseLeRobotJointLimitsResult(good + QStringLiteral("\nORVEXDECK_JOINT_LIMITS_RESULT {broken")));
    QString blankPath = good;
    blankPath.replace(QStringLiteral("\" /x.json \""), QStringLiteral("\"   \""));
    // The number 1 is not accepted as true, so the run counts as not interrupted and the summary
    // opens with its ordinary wording. A path of blanks alone counts as no path.
    blankPath.replace(QStringLiteral("\"interrupted\":true"), QStringLiteral("\"interrupted\":1"));
    const auto plain = parseLeRobotJointLimitsResult(blankPath);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->savedPath, std::nullopt);
    EXPECT_FALSE(plain->interrupted);
    EXPECT_TRUE(plain->summary().startsWith(QStringLiteral("采样完成，共记录 6 个关节。末端活动范围：X ")));
}
