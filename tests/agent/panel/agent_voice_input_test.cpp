/*
 * Drives the voice input from both of its ends: the text controller it writes to and a recogniser
 * that a factory hands it. The recogniser takes its behaviour from a shared script and leaves
 * there the options and callbacks it was given. A test therefore fills in the script, toggles to
 * start, and then acts as the speech engine by calling the stored callbacks. Toggling again stops
 * the dictation.
 */
#include "agent/panel/agent_voice_input.h"

#include "support/await_task.h"
#include "ui/text/orvex_text_editing_controller.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <stdexcept>

// Dictation into the composer over a scripted recogniser: locales, the text written
// after the prefix, the level, failures, and results that belong to an ended dictation.
namespace {

// The recogniser itself belongs to the voice input. The fixture holds the same Script through a
// shared pointer, so it can still steer and inspect the recogniser after handing it over.
struct ScriptedRecognizer : SpeechRecognizer {
    struct Script {
        bool available = true;
        bool localesFail = false;
        QStringList locales;
        std::optional<QString> systemLocale;
        bool listenFails = false;
        int initializeCalls = 0;
        int stopCalls = 0;
        std::optional<SpeechListenOptions> options;
        SpeechListenCallbacks callbacks;
    };
    explicit ScriptedRecognizer(std::shared_ptr<Script> script) : script(std::move(script)) {}

    QCoro::Task<bool> initialize() override
    {
        ++script->initializeCalls;
        co_return script->available;
    }
    QCoro::Task<QStringList> localeIds() override
    {
        // This is a coroutine, so the exception is kept in the task and reaches the voice input
        // when it awaits the result.
        if (script->localesFail)
            throw std::runtime_error("locales unavailable");
        co_return QStringList(script->locales);
    }
    QCoro::Task<std::optional<QString>> systemLocaleId() override { co_return std::optional<QString>(script->systemLocale); }
    QCoro::Task<> listen(SpeechListenOptions options, SpeechListenCallbacks callbacks) override
    {
        // Fails before anything is stored, so options and callbacks keep the values of an earlier
        // start, or stay empty.
        if (script->listenFails)
            throw std::runtime_error("麦克风被占用");
        script->options = options;
        // Each start overwrites the callbacks of the one before. A test that needs the old ones
        // has to copy them first.
        script->callbacks = std::move(callbacks);
        co_return;
    }
    // Only counts the call and does not report onDone, so listening must be cleared by the voice
    // input on its own.
    QCoro::Task<> stop() override
    {
        ++script->stopCalls;
        co_return;
    }
    std::shared_ptr<Script> script;
};

class AgentVoiceInputTest : public ::testing::Test {
protected:
    // Built on first use, with the notice connection made at once, so no message from the first
    // toggle is missed.
    AgentVoiceInput &voice()
    {
        if (!voice_) {
            voice_ = std::make_unique<AgentVoiceInput>(&text, [this] {
                ++made;
                return std::make_unique<ScriptedRecognizer>(script);
            });
            QObject::connect(voice_.get(), &AgentVoiceInput::errorNotice, [this](const QString &t) { notices << t; });
        }
        return *voice_;
    }
    void toggle() { awaitTask(voice().toggle()); }
    // Needs a toggle that got as far as listen, because the callbacks are stored there.
    void result(const char *words, bool final = false)
    {
        script->callbacks.onResult(SpeechRecognitionResult{QString::fromUtf8(words), final});
    }

    std::shared_ptr<ScriptedRecognizer::Script> script = std::make_shared<ScriptedRecognizer::Script>();
    OrvexPlainTextEditingController text;
    // Declared after text and so destroyed before it, because it holds a pointer to that
    // controller.
    std::unique_ptr<AgentVoiceInput> voice_;
    QStringList notices;
    int made = 0;
};

// The text present at the start is trimmed and kept as a prefix, and each result is written after
// it with one space. So 打开 with spaces around it and the result 设置 give 打开 设置, and the next
// partial is added to the prefix again, not to the previous words.
TEST_F(AgentVoiceInputTest, WritesTheWordsAfterTheTextThatStoodThere)
{
    script->locales = {QStringLiteral("en_US"), QStringLiteral("zh_CN")};
    text.setText(QStringLiteral(" 打开 "));
    toggle();
    ASSERT_TRUE(voice().listening());
    ASSERT_TRUE(script->options.has_value());
    // The Chinese locale wins although en_US comes first in the list.
    EXPECT_EQ(script->options->localeId, QStringLiteral("zh_CN"));
    EXPECT_TRUE(script->options->partialResults);
    EXPECT_FALSE(script->options->onDevice);
    EXPECT_FALSE(script->options->autoPunctuation);

    result("设置");
    EXPECT_EQ(text.text(), QStringLiteral("打开 设置"));
    result(" 设置页面 ");
    EXPECT_EQ(text.text(), QStringLiteral("打开 设置页面")) << "a partial replaces the previous one";
    // Start and end both at the text's length mean a caret after the last word, with nothing
    // selected.
    EXPECT_EQ(text.selectionStart(), text.text().size());
    EXPECT_EQ(text.selectionEnd(), text.text().size());
    result("设置页面", true);
    EXPECT_FALSE(voice().listening()) << "a final result ends the dictation";
    EXPECT_TRUE(notices.isEmpty());
}

// A Chinese locale from the list comes first, matched without regard to case and returned as the
// list spells it. Otherwise the system locale is taken, even when the list lacks it. An empty
// system locale counts as none, which leaves the choice to the recogniser.
TEST_F(AgentVoiceInputTest, ChoosesTheLocale)
{
    EXPECT_EQ(AgentVoiceInput::chooseLocale({QStringLiteral("en_US"), QStringLiteral("ZH-tw")}, QStringLiteral("de_DE")),
              QStringLiteral("ZH-tw"));
    EXPECT_EQ(AgentVoiceInput::chooseLocale({QStringLiteral("en_US")}, QStringLiteral("de_DE")), QStringLiteral("de_DE"));
    EXPECT_EQ(AgentVoiceInput::chooseLocale({QStringLiteral("en_US")}, QString()), std::nullopt);
    EXPECT_EQ(AgentVoiceInput::chooseLocale({}, std::nullopt), std::nullopt);

    script->locales = {QStringLiteral("en_US")};
    script->systemLocale = QStringLiteral("fr_FR");
    toggle();
    EXPECT_EQ(script->options->localeId, QStringLiteral("fr_FR"));
}

// A missing list only costs the choice of language. The script names no system locale either, so
// the recogniser gets no locale at all, and the user is told nothing.
TEST_F(AgentVoiceInputTest, ALocaleListFailureStartsWithTheDefault)
{
    script->localesFail = true;
    toggle();
    EXPECT_TRUE(voice().listening());
    EXPECT_EQ(script->options->localeId, std::nullopt);
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(AgentVoiceInputTest, DictatesIntoAnEmptyComposerWithoutASpace)
{
    toggle();
    result("设置页面");
    EXPECT_EQ(text.text(), QStringLiteral("设置页面"));
}

TEST_F(AgentVoiceInputTest, LevelFollowsReadingsAndStopsAtZero)
{
    // The expected values fit two scales. From -2 to 10, a reading of 4 gives (4 + 2) / 12 = 0.5;
    // from -50 to -8, a reading of -29 gives (-29 + 50) / 42 = 0.5. Readings beyond the ends, such
    // as -60 and 30, are held at 0 and 1.
    const std::pair<double, double> levels[] = {{-2, 0}, {10, 1}, {4, 0.5}, {-50, 0}, {-8, 1}, {-29, 0.5}, {-60, 0}, {30, 1}};
    for (const auto &[raw, normal] : levels)
        EXPECT_DOUBLE_EQ(AgentVoiceInput::normalizedLevel(raw), normal) << raw;

    toggle();
    // A reading of 10 is a full level of 1. The first report moves from 0 to 0.4, the second
    // covers 40 % of the remaining 0.6 and reaches 0.64.
    script->callbacks.onSoundLevel(10);
    EXPECT_DOUBLE_EQ(voice().level(), 0.4);
    script->callbacks.onSoundLevel(10);
    EXPECT_DOUBLE_EQ(voice().level(), 0.64) << "40 % towards the reading per report";
    toggle();
    EXPECT_EQ(script->stopCalls, 1);
    EXPECT_FALSE(voice().listening());
    EXPECT_EQ(voice().level(), 0.0);
}

TEST_F(AgentVoiceInputTest, ResultsAfterStopBelongToTheEndedDictation)
{
    text.setText(QStringLiteral("打开"));
    toggle();
    // Copied, because the third toggle replaces the callbacks in the script and the late calls
    // must come from the first dictation.
    const SpeechListenCallbacks first = script->callbacks;
    toggle();
    text.setText(QStringLiteral("另一段"));
    // Taken as a live result, this would put the old prefix and the late words over the text typed
    // since.
    first.onResult(SpeechRecognitionResult{QStringLiteral("迟到的结果"), true});
    first.onSoundLevel(10);
    EXPECT_EQ(text.text(), QStringLiteral("另一段")) << "a result after the stop does not overwrite the composer";
    EXPECT_EQ(voice().level(), 0.0);

    toggle();
    EXPECT_EQ(made, 1) << "the recogniser is made once and reused";
    EXPECT_EQ(script->initializeCalls, 1) << "a successful initialisation is remembered";
    first.onDone();
    EXPECT_TRUE(voice().listening()) << "the old dictation's end does not end the new one";
    script->callbacks.onDone();
    EXPECT_FALSE(voice().listening()) << "ending without a final result clears listening";
}

TEST_F(AgentVoiceInputTest, FailuresAreToastsAndLeaveItIdle)
{
    script->available = false;
    // A refused initialisation is not remembered: once available is true again, the next toggle
    // gets past it and reaches listen.
    toggle();
    EXPECT_FALSE(voice().listening());
    EXPECT_EQ(notices, QStringList{QStringLiteral("语音识别不可用，请检查系统麦克风权限。")});

    notices.clear();
    script->available = true;
    script->listenFails = true;
    // The spy starts after the first failure, so it counts only the changes of the second attempt.
    QSignalSpy listening(&voice(), &AgentVoiceInput::listeningChanged);
    toggle();
    EXPECT_FALSE(voice().listening());
    EXPECT_EQ(listening.count(), 2) << "set just before listening, cleared when it failed";
    // The notice is a fixed opening followed by the text of the exception that listen threw.
    EXPECT_EQ(notices, QStringList{QStringLiteral("语音输入启动失败：麦克风被占用")});
}

} // namespace
