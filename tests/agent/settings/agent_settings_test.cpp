// Settings record: JSON form, tolerant reading, reasoning levels per model, gateway aliases.
#include "agent/settings/agent_settings.h"
#include "agent/settings/pellam_ai_model.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;
using Effort = AgentReasoningEffort;

// Feeds the settings record JSON and checks what it reads, then checks the exact text it writes
// and the rules built on its model name. Reading is tolerant: a wrong type, an unknown name or a
// number out of range ends as a default, a clamped value or a skipped entry, not as an error. The
// later tests cover copying with overrides, the list of models on offer, the reasoning levels each
// model name allows, and short names resolving to full ones. The tests share no state, so they can
// run in any order. Most rules sit in tables whose loop prints the failing input.
TEST(AgentSettingsJson, DefaultRecordAndKeyOrder)
{
    const AgentSettings defaults;
    EXPECT_EQ(defaults.model, QStringLiteral("vx-7.1-flint"));
    EXPECT_EQ(defaults.endpoint, AgentSettings::defaultEndpoint());
    EXPECT_TRUE(defaults.endpoint.endsWith(QStringLiteral("/v1")));
    // Comparing dumped text instead of Json values pins the key order too, since ordered_json
    // keeps insertion order. Empty modelOptions and providerTools are still written, while an
    // empty store list leaves its key out.
    EXPECT_EQ(defaults.toJson().dump(),
              R"({"endpoint":")" + defaults.endpoint.toStdString()
                  + R"(","model":"vx-7.1-flint","modelOptions":[],"protocol":"openAiChat","providerTools":[],)"
                    R"("contextWindowTokens":128000,"permissionMode":"fullAccess","reasoningEffort":"medium"})");

    AgentSettings custom;
    custom.endpoint = QStringLiteral("http://127.0.0.1:11434/v1");
    custom.model = QStringLiteral("gpt-5.5");
    custom.apiKey = QStringLiteral("sk-secret");
    custom.protocol = AgentApiProtocol::openAiResponses;
    custom.providerTools = {AgentProviderTool::imageGeneration, AgentProviderTool::webSearch};
    custom.fileSearchVectorStoreIds = {QStringLiteral("vs_1")};
    custom.contextWindowTokens = 64000;
    custom.reasoningEffort = Effort::xHigh;
    const Json json = custom.toJson(/*includeApiKey=*/true);
    EXPECT_FALSE(json.contains("apiKey"));
    // The effort is written in lower case ("xhigh"), while protocol and tool names keep their
    // camel case. Tools stay in the order they were set, here imageGeneration before webSearch.
    EXPECT_EQ(json.dump(),
              R"({"endpoint":"http://127.0.0.1:11434/v1","model":"gpt-5.5","modelOptions":[],"protocol":"openAiResponses",)"
              R"("providerTools":["imageGeneration","webSearch"],"fileSearchVectorStoreIds":["vs_1"],)"
              R"("contextWindowTokens":64000,"permissionMode":"fullAccess","reasoningEffort":"xhigh"})");
    // The JSON holds no key, so the record read back can equal custom only once apiKey is cleared
    // in the expected copy.
    AgentSettings expected = custom;
    expected.apiKey.clear();
    EXPECT_EQ(AgentSettings::fromJson(json), expected);
}

TEST(AgentSettingsJson, NonObjectsReadAsDefaults)
{
    for (const char *text : {"[]", "3", "null", "\"text\""})
        EXPECT_EQ(AgentSettings::fromJson(Json::parse(text)), AgentSettings()) << text;
}

TEST(AgentSettingsJson, ContextWindowReading)
{
    // The window is clamped to 4096..1000000, so 1000 rises to 4096 and 5000000 drops to 1000000.
    // Digits in a string count as a number, and a fraction is cut, not rounded (131072.7 gives
    // 131072). Text without a number and null both give the default 128000.
    const std::pair<const char *, int> cases[] = {
        {"1000", 4096},     {"5000000", 1000000}, {R"("64000")", 64000},
        {"131072.7", 131072}, {R"("lots")", 128000}, {"null", 128000},
    };
    // Each value is pasted into the JSON source as it stands, so a table entry must be valid JSON
    // by itself; a string entry has to bring its own quotes.
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(AgentSettings::fromJson(Json::parse(std::string(R"({"contextWindowTokens":)") + value + "}")).contextWindowTokens,
                  expected)
            << value;
}

TEST(AgentSettingsJson, ReasoningProtocolAndListReading)
{
    // Effort names match after trimming and without regard to case. Unknown and empty names fall
    // back to medium.
    const std::pair<const char *, Effort> efforts[] = {
        {"XHIGH", Effort::xHigh}, {"  xhigh ", Effort::xHigh}, {"xHigh", Effort::xHigh},
        {"ULTRA", Effort::ultra}, {"extreme", Effort::medium}, {"", Effort::medium},
    };
    for (const auto &[text, expected] : efforts)
        EXPECT_EQ(AgentSettings::fromJson(Json{{"reasoningEffort", text}}).reasoningEffort, expected) << text;

    // Unlike efforts, protocol names are case-sensitive: a capital first letter is enough to fall
    // back to openAiChat.
    EXPECT_EQ(AgentSettings::fromJson(Json{{"protocol", "anthropicMessages"}}).protocol, AgentApiProtocol::anthropicMessages);
    EXPECT_EQ(AgentSettings::fromJson(Json{{"protocol", "AnthropicMessages"}}).protocol, AgentApiProtocol::openAiChat);

    // A single string is split at commas and each piece is trimmed. The third piece adds nothing
    // to the result, so three pieces give two tools, in order of first appearance.
    const AgentSettings tools = AgentSettings::fromJson(Json{{"providerTools", "webSearch, imageGeneration,web_search"}});
    EXPECT_EQ(tools.providerTools, (QList<AgentProviderTool>{AgentProviderTool::webSearch, AgentProviderTool::imageGeneration}));
    // The array form drops repeats as well, and skips an entry that is not a string instead of
    // rejecting the list.
    const AgentSettings listed = AgentSettings::fromJson(Json{{"providerTools", Json::array({"fileSearch", "fileSearch", 3})}});
    EXPECT_EQ(listed.providerTools, QList<AgentProviderTool>{AgentProviderTool::fileSearch});

    // Store ids may be separated by line breaks or commas. Of the pieces here, the second vs_a and
    // the blank ones at the end are dropped, which leaves two.
    const AgentSettings stores = AgentSettings::fromJson(Json{{"fileSearchVectorStoreIds", "vs_a\nvs_b, vs_a\n\n"}});
    EXPECT_EQ(stores.fileSearchVectorStoreIds, (QStringList{QStringLiteral("vs_a"), QStringLiteral("vs_b")}));
    EXPECT_FALSE(AgentSettings::fromJson(Json{{"fileSearchVectorStoreIds", ""}}).toJson().contains("fileSearchVectorStoreIds"));

    const AgentSettings raw = AgentSettings::fromJson(Json{{"endpoint", " http://x "}, {"model", 5}, {"permissionMode", "ask"}});
    EXPECT_EQ(raw.endpoint, QStringLiteral(" http://x ")); // the store corrects, the reader keeps
    // A number where text is expected is kept as its digits; the default model does not replace
    // it.
    EXPECT_EQ(raw.model, QStringLiteral("5"));
    EXPECT_EQ(raw.permissionMode, AgentPermissionMode::fullAccess);
}

TEST(AgentSettingsRecord, CopyWithKeepsProtocolWindowAndStores)
{
    AgentSettings settings;
    settings.protocol = AgentApiProtocol::anthropicMessages;
    settings.contextWindowTokens = 200000;
    settings.fileSearchVectorStoreIds = {QStringLiteral("vs")};
    // Only the named fields change. Protocol, window and stores were given unusual values above,
    // so a copy that rebuilt them from defaults would fail the checks below.
    const AgentSettings copy = settings.copyWith({.apiKey = QStringLiteral("k"), .model = QStringLiteral("claude-opus"),
                                                  .reasoningEffort = Effort::high});
    EXPECT_EQ(copy.apiKey, QStringLiteral("k"));
    EXPECT_EQ(copy.model, QStringLiteral("claude-opus"));
    EXPECT_EQ(copy.reasoningEffort, Effort::high);
    EXPECT_EQ(copy.protocol, AgentApiProtocol::anthropicMessages);
    EXPECT_EQ(copy.contextWindowTokens, 200000);
    EXPECT_EQ(copy.fileSearchVectorStoreIds, settings.fileSearchVectorStoreIds);
    EXPECT_EQ(copy.endpoint, settings.endpoint);

    // Endpoint and model decide this: the record counts as configured although no key was set on
    // it. An override that is present but blank still replaces the old value, so blanking either
    // one makes the copy unconfigured.
    EXPECT_TRUE(settings.configured());
    EXPECT_FALSE(settings.copyWith({.endpoint = QStringLiteral("  ")}).configured());
    EXPECT_FALSE(settings.copyWith({.model = QString()}).configured());
}

TEST(AgentSettingsRecord, AvailableModels)
{
    // The built-in names come first and in this fixed order, whichever model is chosen.
    const QStringList aliases{QStringLiteral("vx-7.1-ember"), QStringLiteral("vx-7.1-cinder"), QStringLiteral("vx-7.1-flint")};
    AgentSettings settings;
    // A chosen model that is already in the list is not added again, and a blank one adds no
    // entry. Any other name is trimmed and put at the end.
    settings.model = QStringLiteral("vx-7.1-cinder");
    EXPECT_EQ(settings.availableModels(), aliases);
    settings.model = QStringLiteral("  ");
    EXPECT_EQ(settings.availableModels(), aliases);
    settings.model = QStringLiteral(" qwen2.5-coder ");
    EXPECT_EQ(settings.availableModels(), aliases + QStringList{QStringLiteral("qwen2.5-coder")});
}

TEST(AgentReasoningLevels, SupportedLevelsByModelName)
{
    const QList<Effort> all{Effort::low, Effort::medium, Effort::high, Effort::xHigh, Effort::max, Effort::ultra};
    const QList<Effort> fourLevels{Effort::low, Effort::medium, Effort::high, Effort::xHigh};
    // Matching ignores case and outer spaces, treats "_" like "-", and accepts a vendor prefix
    // before "/". The mini variant gets no levels even with a further suffix, although its name
    // begins like one that has four, so that exception has to win over the prefix. A bare family
    // name with nothing after it gets none either.
    const std::pair<const char *, QList<Effort>> cases[] = {
        {"claude-opus-4", all},      {"claude_opus", all},       {" Anthropic/Claude-Sonnet ", all},
        {"vx-7.1-ember", all},       {"VX_7.1_flint", all},      {"gpt-5.4-mini", {}},
        {"gpt-5.4-mini-high", {}},   {"GPT_5.4", fourLevels},    {"gpt-5.5-pro", fourLevels},
        {"gpt-5.4", fourLevels},     {"gpt-4o", {}},             {"claude", {}},
        {"", {}},
    };
    for (const auto &[model, levels] : cases)
        EXPECT_EQ(supportedAgentReasoningEfforts(QString::fromUtf8(model)), levels) << model;
}

TEST(AgentReasoningLevels, LevelActuallySent)
{
    struct Case {
        const char *model;
        Effort chosen;
        // Empty means the model takes no reasoning level, so none is sent.
        std::optional<Effort> sent;
    };
    // A choice above what the model can be sent is lowered to its highest level, not dropped:
    // ultra goes out as ultra, max or xHigh depending on the model. The second row shows that the
    // sent level can be lower than the supported list suggests, since that model lists ultra too.
    // Choices within the limit pass unchanged.
    const Case cases[] = {
        {"claude-sonnet-4", Effort::ultra, Effort::ultra}, {"vx-7.1-ember", Effort::ultra, Effort::max},
        {"vx-7.1-ember", Effort::max, Effort::max},        {"gpt-5.5", Effort::ultra, Effort::xHigh},
        {"gpt-5.5", Effort::max, Effort::xHigh},           {"gpt-5.5", Effort::low, Effort::low},
        {"llama3", Effort::high, std::nullopt},            {"gpt-5.4-mini", Effort::medium, std::nullopt},
    };
    for (const Case &test : cases)
        EXPECT_EQ(effectiveAgentReasoningEffort(QString::fromUtf8(test.model), test.chosen), test.sent) << test.model;
}

TEST(PellamAiModels, CanonicalNamesAndLabels)
{
    // A short name counts when it equals the end of a full name starting at a "-" boundary, after
    // trimming and lowering case. So "flint" and "7.1-flint" both lead to the same full name, and
    // blank input matches nothing.
    const std::pair<const char *, std::optional<QString>> canonical[] = {
        {"flint", QStringLiteral("vx-7.1-flint")},
        {"7.1-flint", QStringLiteral("vx-7.1-flint")},
        {"  VX-7.1-Flint  ", QStringLiteral("vx-7.1-flint")},
        {"cinder", QStringLiteral("vx-7.1-cinder")},
        {"ember", QStringLiteral("vx-7.1-ember")},
        {"lint", std::nullopt}, // only whole "-" separated tails count
        {"gpt-4o", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto &[name, expected] : canonical)
        EXPECT_EQ(pellamAiCanonicalModel(QString::fromUtf8(name)), expected) << name;
    EXPECT_TRUE(isPellamAiModel(QStringLiteral("Cinder")));
    EXPECT_FALSE(isPellamAiModel(QStringLiteral("claude-opus")));

    // An empty name gets the label of the default model. A name outside the built-in list is its
    // own label, only trimmed.
    EXPECT_EQ(pellamAiModelLabel(QString()), QStringLiteral("VX-7.1 Flint"));
    EXPECT_EQ(pellamAiModelLabel(QStringLiteral("cinder")), QStringLiteral("VX-7.1 Cinder"));
    EXPECT_EQ(pellamAiModelLabel(QStringLiteral(" my-model ")), QStringLiteral("my-model"));
    // Stops the test here on a wrong size, because the next line indexes the list.
    ASSERT_EQ(pellamAiModels().size(), 3);
    EXPECT_EQ(pellamAiModels()[0].description, QStringLiteral("最强推理，慢而准"));
}

} // namespace
