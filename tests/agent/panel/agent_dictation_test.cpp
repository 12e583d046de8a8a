// Dictation with the real recogniser: PocketSphinx hears words that espeak-ng spoke
// into a WAV file fed as its input. Alone it gives partial and final words and the
// loudness of every piece; in the agent panel over a board session the words land in the
// composer and the loudness moves the strands. Without a microphone or a model it is
// unavailable and the panel says so.
#include "agent/session/session_test_support.h"

#include "agent/panel/agent_composer_controller.h"
#include "agent/panel/agent_panel_controller.h"
#include "agent/panel/agent_voice_input.h"
#include "agent/panel/pocketsphinx_speech_recognizer.h"
#include "fixtures/http/loopback_http_server.h"
#include "spoken_wav_source.h"
#include "support/quick_scene_driver.h"
#include "ui/feedback/orvex_toasts.h"
#include "ui/text/orvex_text_editing_controller.h"

#include <QTemporaryDir>

#include <algorithm>

namespace {

// Both the input to the speech synthesiser and the exact text two tests compare with, so a
// replacement has to come back from the recogniser word for word.
const QString kWords = QStringLiteral("stop the robot");

class AgentDictationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here returns from SetUp and GoogleTest then skips the test body, so no
        // test runs without a WAV file.
        ASSERT_TRUE(folder.isValid());
        QString error;
        wav = speakToWav(folder.path(), kWords, &error);
        ASSERT_FALSE(wav.isEmpty()) << error.toStdString();
    }

    // The recogniser takes a factory and not a source, so it can ask for a fresh one. The path is
    // copied into the lambda, which therefore holds no pointer to the fixture.
    PocketsphinxSpeechRecognizer::SourceFactory spoken() const
    {
        const QString path = wav;
        return [path] { return std::make_unique<SpokenWavSource>(path); };
    }

    QTemporaryDir folder;
    QString wav;
};

TEST_F(AgentDictationTest, TheRecogniserHearsSpokenWordsWithPartialResultsAndTheirLoudness)
{
    PocketsphinxSpeechRecognizer recognizer(PocketsphinxSpeechRecognizer::systemModelFolder(), spoken());
    ASSERT_TRUE(awaitTask(recognizer.initialize()));
    EXPECT_EQ(awaitTask(recognizer.localeIds()), QStringList{QStringLiteral("en_US")});

    QList<SpeechRecognitionResult> results;
    QList<double> levels;
    bool done = false;
    SpeechListenCallbacks callbacks;
    callbacks.onResult = [&](SpeechRecognitionResult result) { results.append(result); };
    callbacks.onSoundLevel = [&](double level) { levels.append(level); };
    callbacks.onDone = [&] { done = true; };
    // Awaiting listen() is not the end of dictation: the end is told by onDone, so the lists are
    // read only after the wait below.
    awaitTask(recognizer.listen(SpeechListenOptions{}, callbacks));
    ASSERT_TRUE(spinUntil([&] { return done; }, 60000));

    ASSERT_GE(results.size(), 2);
    EXPECT_TRUE(results.last().final);
    EXPECT_EQ(results.last().words, kWords);
    EXPECT_FALSE(results.first().final) << "words show while they are spoken";
    // Together with the check on the last result, this puts the one final result at the very end:
    // nothing follows it and no partial is marked final.
    EXPECT_EQ(std::count_if(results.begin(), results.end(), [](const auto &r) { return r.final; }), 1);

    // One reading per 100 ms piece: silence at the floor, the voice well above it.
    const double seconds = double(QFileInfo(wav).size() - 44) / 2 / 16000 + 1.0;
    // The size gives the duration: 44 bytes of WAV header, two bytes a sample, 16000 samples a
    // second. A file of 64044 bytes lasts 2 s; with the extra second that makes 3 s, so 30
    // readings are expected and 28 to 32 accepted.
    EXPECT_NEAR(double(levels.size()), seconds * 10, 2);
    // Compared exactly, so at least one piece must sit right on the floor and none may fall below
    // it. The two checks that follow keep the peak above -30 and no higher than -3.
    EXPECT_EQ(*std::min_element(levels.begin(), levels.end()), -50.0);
    EXPECT_GT(*std::max_element(levels.begin(), levels.end()), -30.0);
    EXPECT_LE(*std::max_element(levels.begin(), levels.end()), -3.0);
}

TEST_F(AgentDictationTest, WithoutAMicrophoneOrAModelItIsUnavailableAndTheComposerSaysSo)
{
    PocketsphinxSpeechRecognizer noMicrophone(PocketsphinxSpeechRecognizer::systemModelFolder(),
                                              [] { return std::make_unique<MissingMicrophone>(); });
    EXPECT_FALSE(awaitTask(noMicrophone.initialize()));
    // The source works here and the model folder was never created, so each of the two failures is
    // tried with the other part in order.
    PocketsphinxSpeechRecognizer noModel(folder.filePath(QStringLiteral("no-model")), spoken());
    EXPECT_FALSE(awaitTask(noModel.initialize()));

    // Declared before the voice input that is given its address, so it is destroyed after it.
    OrvexPlainTextEditingController text;
    AgentVoiceInput voice(&text, [] {
        return std::make_unique<PocketsphinxSpeechRecognizer>(PocketsphinxSpeechRecognizer::systemModelFolder(),
                                                              [] { return std::make_unique<MissingMicrophone>(); });
    });
    QStringList notices;
    QObject::connect(&voice, &AgentVoiceInput::errorNotice, [&](const QString &t) { notices << t; });
    awaitTask(voice.toggle());
    EXPECT_FALSE(voice.listening());
    // Comparing the whole list also checks that one toggle gives one notice, not several.
    EXPECT_EQ(notices, QStringList{QStringLiteral("语音识别不可用，请检查系统麦克风权限。")});

    // The application's own recogniser where no sound server answers.
    const QByteArray saved = qgetenv("PULSE_SERVER");
    // The socket path lies in the temporary folder and nothing listens there, so the result is the
    // same on a machine with working sound.
    qputenv("PULSE_SERVER", "unix:" + folder.filePath(QStringLiteral("no-server")).toUtf8());
    const std::unique_ptr<SpeechRecognizer> system = makeSystemSpeechRecognizer();
    EXPECT_FALSE(awaitTask(system->initialize()));
    // qgetenv returns a null array for an unset variable and an empty one for a variable set to
    // nothing; testing for null restores either state as it was.
    if (saved.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", saved);
}

// The agent panel over a board agent's session, its microphone the spoken file.
class AgentPanelDictationTest : public AgentDictationTest, public AgentSessionTestBase {
protected:
    void SetUp() override
    {
        AgentDictationTest::SetUp();
        ASSERT_TRUE(scratch.isValid());
        LoopbackHttpServer::Response firmwares;
        firmwares.body = R"({"firmwares":[]})";
        firmwares.contentType = "application/json";
        service.route(QStringLiteral("/v1/sessions/s1/firmwares"), firmwares);
    }
    // The scene goes first because its root holds the session as a plain pointer. The session is
    // still null when a test stops before making it.
    void TearDown() override
    {
        scene.unload();
        if (session)
            session->dispose();
    }

    LoopbackHttpServer service;
    std::unique_ptr<AgentChatSession> session;
    QuickSceneDriver scene{[](const std::function<bool()> &condition) { return spinUntil(condition, 60000); }};
};

TEST_F(AgentPanelDictationTest, SpokenWordsLandInTheComposerAndTheirLoudnessMovesTheStrands)
{
    auto flash = [](QList<AgentBuildArtifact>) -> QCoro::Task<QString> { co_return QString(); };
    session = makeBoardTestSession(service.baseUrl(), scratch.path(), flash, options());
    ASSERT_TRUE(scene.loadScene("import QtQuick\nimport OrvexDeck\nAgentPanel { width: 900; height: 700 }",
                                QStringLiteral("DictationPanel.qml"), {}, QSize(900, 700)));
    auto *controller = scene.root()->property("controller").value<AgentPanelController *>();
    ASSERT_NE(controller, nullptr);
    const PocketsphinxSpeechRecognizer::SourceFactory microphone = spoken();
    // Installed before the session is set and the composer is fetched, so that dictation started
    // from the panel listens to the spoken file.
    controller->composerServices = [microphone] {
        AgentComposerServices services;
        services.makeSpeechRecognizer = [microphone] {
            return std::make_unique<PocketsphinxSpeechRecognizer>(PocketsphinxSpeechRecognizer::systemModelFolder(),
                                                                  microphone);
        };
        return services;
    };
    // Only a plain pointer is handed over; the fixture's unique_ptr keeps ownership.
    scene.root()->setProperty("session", QVariant::fromValue<QObject *>(session.get()));
    AgentComposerController *composer = controller->composer();
    ASSERT_NE(composer, nullptr);
    ASSERT_TRUE(scene.waitShown(QStringLiteral("agent-empty-strands")));

    // The empty composer's button is the microphone.
    ASSERT_EQ(composer->actionIcon(), QStringLiteral("microphone"));
    scene.tap(QStringLiteral("agent-composer-send"));
    QQuickItem *strands = scene.shown(QStringLiteral("agent-empty-strands"));
    ASSERT_NE(strands, nullptr);
    double loudest = 0;
    bool listened = false;
    // The flag remembers that listening has begun. Without it the condition could hold at the
    // first poll, before dictation starts. The level is sampled on each poll and its maximum kept,
    // because it has returned to zero by the time the wait ends.
    ASSERT_TRUE(spinUntil([&] {
        listened = listened || composer->listening();
        loudest = std::max(loudest, strands->property("level").toDouble());
        return listened && !composer->listening();
    }, 60000));
    EXPECT_EQ(composer->textController()->text(), kWords);
    EXPECT_GT(loudest, 0.3) << "the voice's loudness reached the strands";
    EXPECT_EQ(strands->property("level").toDouble(), 0.0) << "and left them at rest when dictation ended";
    // The same button that showed the microphone for an empty composer now offers to send, since
    // dictation left text in it.
    EXPECT_EQ(composer->actionIcon(), QStringLiteral("send"));
}

} // namespace
