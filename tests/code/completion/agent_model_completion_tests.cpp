/*
 * Runs the model-backed completion provider against a fake model server and checks both the
 * request it sends and the answer it reads back. A test scripts the server's reply, gives the
 * provider a callback that yields the settings, awaits complete() and then inspects the recorded
 * requests. The second test also puts a controller on top of a failing provider: the same error
 * that is thrown to a direct caller ends there as no preview.
 */
#include "code/completion/agent_model_code_completion_provider.h"
#include "code/completion/code_completion_controller.h"
#include "fixtures/model_server/fake_model_server.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

CodeCompletionRequest requestAt(const QString &text)
{
    // The cursor sits at the end of the text, so "os.path" gives offset 7 with nothing after it.
    return {"/p/a.py", "Python", text, int(text.size()), {}};
}

class AgentModelCompletionTest : public ::testing::Test {
protected:
    FakeModelServer server;

    AgentSettings settings() const
    {
        AgentSettings s;
        s.endpoint = server.baseUrl().toString() + "/v1";
        s.model = "coder";
        s.apiKey = "sk-test";
        s.protocol = AgentApiProtocol::openAiChat;
        s.reasoningEffort = AgentReasoningEffort::high;
        return s;
    }

    static FakeModelServer::Response streamedAnswer(const std::string &content)
    {
        // One delta carries the whole answer, and the done event after it ends the stream.
        const FakeModelServer::Json chunk{
            {"choices", FakeModelServer::Json::array({{{"index", 0}, {"delta", {{"content", content}}}}})}};
        return FakeModelServer::eventStream({FakeModelServer::event(chunk), FakeModelServer::done()});
    }
};

TEST_F(AgentModelCompletionTest, AsksTheModelWithTheInstructionAndPromptAndReadsItsAnswer)
{
    // The JSON comes inside a code fence and without replaceSuffixLength, so the provider has to
    // look inside the fence and take the missing length as 0.
    server.script("/v1/chat/completions",
                  {streamedAnswer("```json\n{\"insertText\":\"path.join\",\"replacePrefixLength\":4}\n```")});
    const AgentSettings configured = settings();
    AgentModelCodeCompletionProvider provider([configured]() -> QCoro::Task<AgentSettings> { co_return configured; });
    const auto suggestion = awaitTask(
        provider.complete(requestAt("os.path"), std::make_shared<CancelSignal>()));
    ASSERT_TRUE(suggestion);
    EXPECT_EQ(*suggestion, (CodeCompletionSuggestion{"path.join", 4, 0}));

    ASSERT_EQ(server.requests().size(), 1);
    const auto body = server.requests()[0].json();
    EXPECT_EQ(body["model"], "coder");
    EXPECT_EQ(body["stream"], true);
    EXPECT_FALSE(body.contains("tools"));
    ASSERT_EQ(body["messages"].size(), 2u);
    EXPECT_EQ(body["messages"][0]["role"], "system");
    EXPECT_EQ(QString::fromStdString(body["messages"][0]["content"].get<std::string>()),
              AgentModelCodeCompletionProvider::kSystemInstruction);
    const auto prompt = FakeModelServer::Json::parse(body["messages"][1]["content"].get<std::string>());
    EXPECT_EQ(prompt["cursorBefore"], "os.path");
    EXPECT_EQ(prompt["language"], "Python");
    // The settings ask for high effort, yet a completion must either send "low" or leave the field
    // out.
    if (body.contains("reasoning_effort"))
        EXPECT_EQ(body["reasoning_effort"], "low");
    provider.dispose();
}

TEST_F(AgentModelCompletionTest, UnconfiguredSettingsAskNothingAndFailuresReachTheCaller)
{
    AgentSettings unconfigured = settings();
    // A model name made of blanks counts as not configured: complete() yields nothing and the
    // server sees no request.
    unconfigured.model = "  ";
    AgentModelCodeCompletionProvider idle([unconfigured]() -> QCoro::Task<AgentSettings> { co_return unconfigured; });
    EXPECT_FALSE(awaitTask(idle.complete(requestAt("os."), std::make_shared<CancelSignal>())));
    EXPECT_TRUE(server.requests().isEmpty());

    server.script("/v1/chat/completions", {FakeModelServer::json({{"error", {{"message", "down"}}}}, 500)});
    const AgentSettings configured = settings();
    AgentModelCodeCompletionProvider failing([configured]() -> QCoro::Task<AgentSettings> { co_return configured; });
    EXPECT_ANY_THROW(awaitTask(failing.complete(requestAt("os."), std::make_shared<CancelSignal>())));

    // Through the controller, the failure is simply no suggestion.
    CodeCompletionController controller(&failing, 10ms);
    controller.schedule(requestAt("os."));
    // The direct call above was the first request, so the controller's is the second. Waiting for
    // pending() to clear as well lets the failure arrive before the preview is checked.
    ASSERT_TRUE(spinUntil([&] { return server.requests().size() == 2 && !controller.pending(); }));
    EXPECT_FALSE(controller.preview());
}

} // namespace
