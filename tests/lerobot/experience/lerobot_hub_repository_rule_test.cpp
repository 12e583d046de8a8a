// One rule says what a Hub repository id is wherever the screen uploads: the record
// step's readiness and its Hub row, and the dataset's sync to the Hub. A local project
// id ("local/…") never counts, however it is written, so no upload starts with one.
#include "lerobot_runtime_experience_test.h"

#include "lerobot/experience/lerobot_hub_login.h"
#include "lerobot/experience/lerobot_hub_repository_rule.h"
#include "lerobot/experience/lerobot_record_readiness.h"

#include <gtest/gtest.h>

namespace {

struct IdCase {
    const char *id;
    bool onHub;
};

const IdCase kIds[] = {
    {"owner/name", true},
    {"/owner/name/", true}, // blank parts are dropped before counting
    {"owner//name", true},
    {"  owner/so101.demo_v2-a  ", true},
    {"local/soarm101-first-experience", false},
    {"LoCaL/demo", false},
    {"owner/name/extra", false},
    {"owner/.name", false},
    {"owner/ name", false},
    {"name", false},
    {"", false},
};

const QString kFormatLine = QStringLiteral("上传时需要填写 owner/name 格式的 Hub 项目地址。");

} // namespace

TEST(LeRobotHubRepositoryIds, OwnerSlashNameOnTheHubAndNeverALocalProject)
{
    for (const IdCase &c : kIds)
        EXPECT_EQ(isLeRobotRemoteHubRepositoryId(QString::fromUtf8(c.id)), c.onHub) << c.id;
}

using LeRobotHubRepositoryIdPlaces = LeRobotRuntimeExperienceTest;

// Logged in to the Hub with the upload on, every id goes through the three places.
TEST_F(LeRobotHubRepositoryIdPlaces, RecordReadinessHubRowAndSyncJudgeEachIdAlike)
{
    auto state = start(boundProfile(leader(), follower()));
    ASSERT_TRUE(awaitTask(loginLeRobotHub(*state, QStringLiteral("hf_HubRuleToken1")), 60000));
    ASSERT_TRUE(state->hubAuthenticated());
    for (const IdCase &c : kIds) {
        SCOPED_TRACE(c.id);
        state->saveProfile(state->profile().copyWith({.datasetRepoId = QString::fromUtf8(c.id), .pushToHub = true}));

        // The record readiness: "开始采集" only for an id on the Hub, the format line otherwise.
        const QVariantMap record = state->recordStep()->view();
        EXPECT_EQ(record["canRecord"].toBool(), c.onHub) << record["readiness"].toString().toStdString();
        const LeRobotRecordConditions conditions{state->profile(), true, false, true, {}};
        EXPECT_EQ(leRobotRecordReadinessMessage(conditions).contains(kFormatLine), !c.onHub);

        // The record step's Hub row, named once.
        const QVariantMap hub = record["hub"].toMap();
        EXPECT_EQ(hub["title"], c.onHub ? "Hub 上传已准备" : "Hub 项目地址格式不完整");
        if (c.onHub)
            EXPECT_EQ(hub["text"], "将上传到 " + QString::fromUtf8(c.id).trimmed() + "，登录凭据只保存在当前电脑。");
        else
            EXPECT_EQ(hub["text"], "请填写 owner/name 格式的Hub 项目地址，例如 your-account/soarm101-act。");

        // The sync refuses before anything else; an id on the Hub goes on to the next
        // check (no verified demonstrations yet).
        awaitTask(state->datasetStep()->syncToHub(), 60000);
        EXPECT_EQ(state->statusMessage(), c.onHub ? "无法开始Hub 同步：请先完成并验证至少一条示范数据。"
                                                  : "Hub 数据集地址需要使用 owner/name 格式，请检查采集参数后重试。");
        EXPECT_TRUE(state->statusIsError());
    }
}
