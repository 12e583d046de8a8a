/*
 * Calls the composer's decision functions with plain values and compares what comes back, with no
 * window, session or input event involved. Several tests walk a table whose rows pair inputs with
 * an expected answer, and a trace or failure text points to the row that broke. The others change
 * one input between calls and write the expected figure beside it. The tests share no state, so
 * they can run in any order. The numbers fix both the geometry and the precedence between choices:
 * a new line height, margin or rounding rule needs the matching expectations changed too.
 */
#include "agent/panel/agent_composer_rules.h"

#include <QFont>
#include <gtest/gtest.h>

// The composer's pure rules: keys, the action button, sizes, attachment texts, the
// model menu, reasoning levels and the track, the popover's place and the context ring.
namespace {

using Key = AgentComposerKeyOutcome;

// The rows cover overlaps between rules. Composition comes first: Return and Escape both go to the
// field while it lasts, even in an empty composer where Escape would otherwise unfocus. The keypad
// flag does not count as a modifier here: Shift with it still breaks the line, and alone it still
// sends. Control does count, so Shift+Control+Enter is neither a line break nor a send.
TEST(AgentComposerKeys, DecideInTheComposersOrder)
{
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool composing;
        bool empty;
        Key outcome;
    };
    // Qt reports the main key as Key_Return and the keypad one as Key_Enter, so both codes appear
    // in the sending and line-breaking rows.
    const Case cases[] = {
        {"Enter while composing Pinyin stays with the input method", Qt::Key_Return, Qt::NoModifier, true, false, Key::leaveToField},
        {"Escape while composing too", Qt::Key_Escape, Qt::NoModifier, true, true, Key::leaveToField},
        {"Escape in an empty composer unfocuses", Qt::Key_Escape, Qt::NoModifier, false, true, Key::unfocus},
        {"Escape with content goes to the field", Qt::Key_Escape, Qt::NoModifier, false, false, Key::leaveToField},
        {"Shift+Enter breaks the line", Qt::Key_Return, Qt::ShiftModifier, false, false, Key::insertLineBreak},
        {"Shift+keypad Enter breaks the line", Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier, false, false, Key::insertLineBreak},
        {"Shift+Control+Enter is the field's", Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier, false, false, Key::leaveToField},
        {"Control+Enter is the field's", Qt::Key_Return, Qt::ControlModifier, false, false, Key::leaveToField},
        {"Enter sends", Qt::Key_Return, Qt::NoModifier, false, false, Key::send},
        {"Enter sends while empty too (the send ignores it)", Qt::Key_Enter, Qt::KeypadModifier, false, true, Key::send},
        {"Control-V pastes", Qt::Key_V, Qt::ControlModifier, false, false, Key::paste},
        {"Meta-V pastes", Qt::Key_V, Qt::MetaModifier, false, false, Key::paste},
        {"Control-Shift-V is the field's", Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, false, false, Key::leaveToField},
        {"a letter is the field's", Qt::Key_A, Qt::NoModifier, false, false, Key::leaveToField},
    };
    for (const Case &c : cases)
        EXPECT_EQ(agentComposerKeyOutcome(c.key, c.modifiers, c.composing, c.empty), c.outcome) << c.name;
}

// The flags are weighed from left to right. Listening wins even with all four set. Next comes a
// running turn, where content decides between queueing and stopping. With neither, a connected
// composer sends its content or starts listening. Disconnected, the action is Disabled, but
// tooltip and icon still follow the content, so the button keeps its look and loses only its use.
TEST(AgentComposerActionButton, TheSixStatesInOrder)
{
    using namespace AgentComposerAction;
    struct Case {
        bool listening, running, connected, content;
        Value action;
        const char *tooltip;
        const char *icon;
        bool enabled;
    };
    const Case cases[] = {
        {true, true, true, true, StopListening, "停止录音", "stop-recording", true},
        {false, true, true, true, Queue, "发送（排入当前任务，不打断）", "send", true},
        {false, true, true, false, Stop, "停止", "stop", true},
        {false, false, true, true, Send, "发送", "send", true},
        {false, false, true, false, StartListening, "语音输入", "microphone", true},
        {false, false, false, true, Disabled, "发送", "send", false},
        {false, false, false, false, Disabled, "语音输入", "microphone", false},
    };
    for (const Case &c : cases) {
        const AgentComposerActionLook look = agentComposerActionLook(c.listening, c.running, c.connected, c.content);
        // Two tooltips occur in two rows each, so the action and enabled values in the failure are
        // needed to tell those rows apart.
        SCOPED_TRACE(c.tooltip);
        EXPECT_EQ(look.action, c.action);
        EXPECT_EQ(look.tooltip, QString::fromUtf8(c.tooltip));
        EXPECT_EQ(look.icon, QString::fromUtf8(c.icon));
        EXPECT_EQ(look.enabled, c.enabled);
    }
}

// The expected heights follow lines x 22 + 26, held between 68 and 160. One line gives 48 and is
// raised to 68; six give 158 and pass unchanged; seven give 180 and are cut to 160.
TEST(AgentComposerLayout, TextAreaGrowsByLinesBetween68And160)
{
    QFont font;
    font.setPixelSize(14);
    // Line breaks decide the count whatever the font's widths.
    auto lines = [](int n) {
        QStringList parts;
        for (int i = 0; i < n; ++i)
            parts << QStringLiteral("行");
        return parts.join(u'\n');
    };
    EXPECT_EQ(agentComposerTextAreaHeight(QString(), font, 480), 68);
    // The 48 is what the surface adds around the text area: 68 + 48 = 116, the height the
    // screenshot test waits for in the expanded composer.
    EXPECT_EQ(agentComposerTextAreaHeight(QStringLiteral("短"), font, 480) + 48, 116) << "expanded surface";
    EXPECT_EQ(agentComposerTextAreaHeight(lines(2), font, 480), 70) << "2 x 22 + 26: the formula, not the floor";
    EXPECT_EQ(agentComposerTextAreaHeight(lines(3), font, 480), 92);
    EXPECT_EQ(agentComposerTextAreaHeight(lines(6), font, 480), 158);
    EXPECT_EQ(agentComposerTextAreaHeight(lines(7), font, 480), 160);
    EXPECT_EQ(agentComposerTextAreaHeight(lines(40), font, 480), 160);
    // One long line wraps at W - 64: narrower composers need more lines.
    const QString longLine = QString(60, u'字');
    // Both heights must stay under the 160 cap for a strict comparison to hold. With glyphs about
    // 14 wide, 60 of them take 840: roughly five lines in 240 - 64 = 176, but three in 480 - 64 =
    // 416. A much longer string would reach the cap at both widths and compare equal.
    EXPECT_GT(agentComposerTextAreaHeight(longLine, font, 240), agentComposerTextAreaHeight(longLine, font, 480));
}

TEST(AgentComposerLayout, WidthsAndHint)
{
    // The flag picks 480 or 320 as the wanted width, and the space available limits it: with 300
    // to spare, the wide form gets 300.
    EXPECT_EQ(agentComposerWidth(true, 900), 480);
    EXPECT_EQ(agentComposerWidth(false, 900), 320);
    EXPECT_EQ(agentComposerWidth(true, 300), 300);
    EXPECT_EQ(agentComposerHint(false), QStringLiteral("输入任务"));
    EXPECT_EQ(agentComposerHint(true), QStringLiteral("告诉 OrvexDeck Agent 如何优化计划…"));
}

TEST(AgentComposerAttachments, SizeTextsAndThumbnails)
{
    // The unit is chosen from the byte count before rounding. 1048575 is one byte short of a
    // megabyte, so it stays in KB, and 1023.999 then rounds to 1024.0 KB. Plain bytes carry no
    // decimal.
    const std::pair<qint64, const char *> sizes[] = {
        {0, "0 B"}, {1023, "1023 B"}, {1024, "1.0 KB"}, {1536, "1.5 KB"}, {1048575, "1024.0 KB"},
        {1048576, "1.0 MB"}, {5242880, "5.0 MB"},
    };
    for (const auto &[bytes, text] : sizes)
        EXPECT_EQ(formatAgentAttachmentSize(bytes), QString::fromUtf8(text)) << bytes;

    EXPECT_EQ(decodeAgentAttachmentImage("aGVsbG8="), QByteArray("hello"));
    EXPECT_FALSE(decodeAgentAttachmentImage("not base64!").has_value()) << "corrupt Base64 shows the file icon";
    // Padding may stand only at the end; data after the "=" makes the whole text invalid instead
    // of yielding the part before it.
    EXPECT_FALSE(decodeAgentAttachmentImage("aGVsbG8=aGVs").has_value());
}

// A short name such as "flint" marks the full alias that ends in it. A model outside the aliases
// is trimmed and gets a row of its own after them, so the current choice can still be seen and
// marked.
TEST(AgentModelPicker, MarksOnlyTheCurrentModel)
{
    struct Case {
        const char *current;
        QStringList models;
        QList<bool> marks;
        const char *button;
    };
    const QStringList aliases{QStringLiteral("vx-7.1-ember"), QStringLiteral("vx-7.1-cinder"), QStringLiteral("vx-7.1-flint")};
    const Case cases[] = {
        {"vx-7.1-cinder", aliases, {false, true, false}, "VX-7.1 Cinder"},
        {"flint", aliases, {false, false, true}, "VX-7.1 Flint"},
        {" qwen2.5:7b ", aliases + QStringList{QStringLiteral("qwen2.5:7b")}, {false, false, false, true}, "qwen2.5:7b"},
        {"", aliases, {false, false, false}, "VX-7.1 Flint"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.current);
        AgentSettings settings;
        settings.model = QString::fromUtf8(c.current);
        const QList<AgentModelMenuEntry> entries = agentModelMenuEntries(settings);
        // One more than the models, for the closing row that leads to the settings. The assertion
        // also stops the test before the loop could index past a shorter list.
        ASSERT_EQ(entries.size(), c.models.size() + 1);
        for (qsizetype i = 0; i < c.models.size(); ++i) {
            EXPECT_EQ(entries[i].model, c.models[i]);
            EXPECT_EQ(entries[i].selected, c.marks[i]) << i;
            EXPECT_FALSE(entries[i].openSettings);
        }
        EXPECT_TRUE(entries.last().openSettings);
        EXPECT_EQ(entries.last().label, QStringLiteral("更多模型"));
        EXPECT_EQ(agentModelButtonLabel(settings.model), QString::fromUtf8(c.button));
    }
}

TEST(AgentReasoningPicker, EffortRefitAndLevels)
{
    using E = AgentReasoningEffort;
    const QString all = QStringLiteral("claude-sonnet-4");
    const QString four = QStringLiteral("gpt-5.4");
    const QString none = QStringLiteral("llama3");
    // The two functions differ for a model without efforts: the display one returns nothing, while
    // the shown one falls back to the stored effort.
    EXPECT_EQ(agentDisplayReasoningEffort(four, E::ultra), E::xHigh) << "ultra refits to the top of four";
    EXPECT_EQ(agentDisplayReasoningEffort(all, E::ultra), E::ultra);
    EXPECT_FALSE(agentDisplayReasoningEffort(none, E::ultra).has_value());
    EXPECT_EQ(agentShownReasoningEffort(none, E::max), E::max) << "a model without efforts keeps the stored one";

    // A level is the effort's index divided by the last index, so six efforts lie 1/5 apart and
    // four lie 1/3 apart. The cast from i relies on the enum being declared from the lowest effort
    // to the highest, starting at zero.
    const double six[] = {0, 0.2, 0.4, 0.6, 0.8, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(agentEffortLevel(all, E(i)), six[i]) << i;
    EXPECT_DOUBLE_EQ(agentEffortLevel(four, E::medium), 1.0 / 3);
    EXPECT_DOUBLE_EQ(agentEffortLevel(four, E::xHigh), 1.0);
    // An effort the model does not offer counts as the full level, as does one for a model that
    // offers none.
    EXPECT_DOUBLE_EQ(agentEffortLevel(four, E::ultra), 1.0) << "not offered";
    EXPECT_DOUBLE_EQ(agentEffortLevel(none, E::low), 1.0);
    EXPECT_EQ(agentReasoningLevelName(E::xHigh), QStringLiteral("Xhigh"));
    EXPECT_EQ(agentReasoningLevelName(E::ultra), QStringLiteral("Ultra"));
}

// The figures fit stops spread between 15 and width - 15, with the nearest one taken and halves
// rounded up. On 230 with six stops, x = 115 gives (115 - 15) / 200 x 5 = 2.5, so index 3; x = 75
// gives 1.5, so 2. Positions beyond the ends are clamped. A width of 30 leaves no span to divide
// by and gives 0, as do counts of one and zero.
TEST(AgentReasoningPicker, TrackIndexOnA230WideTrack)
{
    const std::tuple<double, double, int, int> cases[] = {
        {15, 230, 6, 0},   {215, 230, 6, 5}, {115, 230, 6, 3}, {0, 230, 6, 0},  {400, 230, 6, 5},
        {75, 230, 6, 2},   {215, 230, 1, 0}, {215, 230, 0, 0}, {20, 30, 6, 0},  {215, 230, 4, 3},
    };
    for (const auto &[x, width, count, index] : cases)
        EXPECT_EQ(agentReasoningTrackIndex(x, width, count), index) << x << " on " << width << " with " << count;
}

TEST(AgentReasoningPicker, PopoverPlacementAtTheEdges)
{
    // Above the chip, right edges lined up.
    EXPECT_EQ(agentReasoningPopoverRect(QRectF(300, 500, 80, 28), 1200, 800), QRectF(122, 378, 258, 116));
    // Near the top: below the chip.
    EXPECT_EQ(agentReasoningPopoverRect(QRectF(300, 40, 80, 28), 1200, 800), QRectF(122, 74, 258, 116));
    // Near the left edge: 8 inside.
    EXPECT_EQ(agentReasoningPopoverRect(QRectF(10, 500, 80, 28), 1200, 800).left(), 8);
    // Past the right edge: 8 inside.
    EXPECT_EQ(agentReasoningPopoverRect(QRectF(1180, 500, 80, 28), 1200, 800).right(), 1192);
    // A narrow screen: the width shrinks to W - 16.
    EXPECT_EQ(agentReasoningPopoverRect(QRectF(100, 500, 80, 28), 200, 800).width(), 184);
    // A short screen: kept 8 from the bottom.
    EXPECT_EQ(agentReasoningPopoverRect(QRectF(300, 2, 80, 190), 1200, 250).top(), 126);
}

TEST(AgentContextRing, LabelAndColour)
{
    AgentContextUsage usage;
    usage.windowTokens = 1000;
    // 126 of 1000 is 12.6 percent, which tells rounding from cutting off: the label says 13, not
    // 12.
    usage.usedTokens = 126;
    EXPECT_EQ(agentContextRingLabel(usage), QStringLiteral("上下文 13%"));
    usage.usedTokens = 0;
    EXPECT_EQ(agentContextRingLabel(usage), QStringLiteral("上下文 0%"));
    // Compressing replaces the percentage altogether, whatever the token counts say.
    usage.status = AgentContextStatus::compressing;
    EXPECT_EQ(agentContextRingLabel(usage), QStringLiteral("正在压缩上下文"));
    EXPECT_EQ(agentContextRingColorRole(AgentContextStatus::ready), QStringLiteral("accent"));
    EXPECT_EQ(agentContextRingColorRole(AgentContextStatus::warning), QStringLiteral("warning"));
    EXPECT_EQ(agentContextRingColorRole(AgentContextStatus::full), QStringLiteral("danger"));
    EXPECT_EQ(agentContextRingColorRole(AgentContextStatus::compressing), QStringLiteral("danger"));
}

} // namespace
