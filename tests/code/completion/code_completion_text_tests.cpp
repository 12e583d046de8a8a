/*
 * Pins down the pure text functions behind code completion, in the order a request uses them:
 * deciding whether to ask, building the JSON prompt, parsing the model's answer, applying the
 * suggestion and choosing the text for the card. They share no state, so most checks are tables of
 * input and expected result. Much of the tables covers limits and bad input, because cursors may
 * be out of range and the model may answer with anything.
 */
#include "code/completion/code_completion_controller.h"
#include "code/completion/code_completion_text.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

TEST(CodeCompletionText, PreCheckAsksAfterOperatorsOrTwoCharacters)
{
    // What counts is the cursor's own line up to the cursor: "x\n  y" has one letter there and
    // does not ask, while "x\n  (" ends in an operator and does. A cursor below 0 or past the end
    // is refused.
    const struct {
        const char *text;
        int cursor;
        bool asks;
    } cases[] = {
        {"obj.", 4, true},         {"x =", 3, true},       {"a", 1, false},       {"   ", 2, false},
        {"ab", 2, true},           {"a b", 3, true},       {"x\n  y", 5, false},  {"x\n  (", 5, true},
        {"", 0, false},            {"ab", -1, false},      {"ab", 3, false},      {"\n\n", 1, false},
        {"foo\n", 4, false},       {"f!", 2, true},        {"\xef\xbb\xbf ", 2, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shouldRequestCodeCompletion(QString::fromUtf8(c.text), c.cursor), c.asks)
            << c.text << " @" << c.cursor;
    // A text of exactly 1048576 characters may still ask; one more is refused wherever the cursor
    // is.
    const QString atLimit = QString(1048576, u'a');
    EXPECT_TRUE(shouldRequestCodeCompletion(atLimit, 10));
    EXPECT_FALSE(shouldRequestCodeCompletion(atLimit + u'a', 10));
}

TEST(CodeCompletionText, PromptCutsTheTextAroundTheCursorAndTheOpenFiles)
{
    CodeCompletionRequest request;
    request.path = "/home/pi/app.py";
    request.language = "Python";
    // The cursor splits the text into 8000 b's and 4000 a's. The prompt keeps the 7000 nearest
    // before it and the first 3000 after it, and of the eight open files it takes the first six.
    request.text = QString(8000, u'b') + QString(4000, u'a');
    request.cursorOffset = 8000;
    for (int i = 0; i < 8; ++i)
        request.contextFiles.append({QString("/f%1.py").arg(i), "Python", i == 0 ? QString(2000, u'x') : "small"});
    const auto prompt = nlohmann::ordered_json::parse(buildCodeCompletionPrompt(request).toStdString());
    const std::vector<std::string> keys = {"language", "currentFile", "cursorBefore", "cursorAfter", "openFiles"};
    std::vector<std::string> seen;
    // ordered_json keeps the keys as they were written, whereas plain json would sort them and
    // hide a changed order.
    for (const auto &item : prompt.items())
        seen.push_back(item.key());
    EXPECT_EQ(seen, keys);
    EXPECT_EQ(prompt["cursorBefore"].get<std::string>(), std::string(7000, 'b'));
    EXPECT_EQ(prompt["cursorAfter"].get<std::string>(), std::string(3000, 'a'));
    ASSERT_EQ(prompt["openFiles"].size(), 6u);
    // A file of 2000 characters is over the 1800 allowed, so its first and last 900 remain around
    // a marker. Exactly 1800 stays whole, as checked below.
    EXPECT_EQ(prompt["openFiles"][0]["snippet"].get<std::string>(),
              std::string(900, 'x') + "\n...\n" + std::string(900, 'x'));
    EXPECT_EQ(prompt["openFiles"][5]["path"], "/f5.py");
    EXPECT_EQ(buildCodeCompletionPrompt(request).indexOf(": "), -1) << "compact";

    EXPECT_EQ(codeCompletionFileSnippet(QString(1800, u'y')), QString(1800, u'y'));
    request.cursorOffset = 99999; // clamped to the end
    const auto clamped = nlohmann::ordered_json::parse(buildCodeCompletionPrompt(request).toStdString());
    EXPECT_EQ(clamped["cursorAfter"], "");
}

TEST(CodeCompletionText, AnswersAreParsedFromJsonFencesAndSurroundingText)
{
    using S = CodeCompletionSuggestion;
    // Lengths are tolerant: 2.9 becomes 2, -4 becomes 0, 9999 is capped at 500, and a string or
    // missing value counts as 0. An insertText that is not a string rejects the answer. An empty
    // one is valid only if something is replaced.
    const struct {
        const char *answer;
        std::optional<S> expected;
    } cases[] = {
        {R"j({"insertText":"foo()","replacePrefixLength":0,"replaceSuffixLength":0})j", S{"foo()", 0, 0}},
        {"Here:\n```JSON\n{\"insertText\":\"x\"}\n```", S{"x", 0, 0}},
        {"sure {\"insertText\":\"y\",\"confidence\":0.2} done", S{"y", 0, 0}},
        {"no braces here", std::nullopt},
        {"} before {", std::nullopt},
        {R"j({"insertText":"","replacePrefixLength":0,"replaceSuffixLength":0})j", std::nullopt},
        {R"j({"insertText":"","replacePrefixLength":3})j", S{"", 3, 0}},
        {R"j({"insertText":"a","replacePrefixLength":2.9,"replaceSuffixLength":-4})j", S{"a", 2, 0}},
        {R"j({"insertText":"a","replacePrefixLength":9999,"replaceSuffixLength":"12"})j", S{"a", 500, 0}},
        {R"j({"insertText":5})j", std::nullopt},
        {"[1,2]", std::nullopt},
        {"{not json}", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseCodeCompletionSuggestion(QString::fromUtf8(c.answer)), c.expected) << c.answer;

    const auto text = [](int length) {
        return QString::fromStdString(nlohmann::json{{"insertText", std::string(std::size_t(length), 'z')}}.dump());
    };
    // The longest accepted insertion is 8000 characters; a longer one is rejected rather than cut.
    EXPECT_TRUE(parseCodeCompletionSuggestion(text(8000)));
    EXPECT_FALSE(parseCodeCompletionSuggestion(text(8001)));
}

TEST(CodeCompletionText, ApplyingClampsToTheText)
{
    // The cursor is clamped first, then both lengths. Cursor 9 in "abc" becomes 3, one character
    // before it goes and nothing follows, giving "ab!" with the cursor at 3. Cursor -3 becomes 0,
    // so the prefix of 2 has nothing to remove and the suffix of 1 takes the "a".
    const struct {
        int cursor;
        const char *text;
        CodeCompletionSuggestion suggestion;
        const char *expected;
        int expectedCursor;
    } cases[] = {
        {3, "abcdef", {"XY", 0, 0}, "abcXYdef", 5},
        {4, "abcdef", {"Z", 10, 0}, "Zef", 1},
        {2, "abcdef", {"", 0, 2}, "abef", 2},
        {9, "abc", {"!", 1, 5}, "ab!", 3},
        {-3, "abc", {"<", 2, 1}, "<bc", 1},
    };
    for (const auto &c : cases) {
        const CodeCompletionApplication applied =
            applyCodeCompletion(c.cursor, QString::fromUtf8(c.text), c.suggestion);
        EXPECT_EQ(applied.text, QString::fromUtf8(c.expected)) << c.text;
        EXPECT_EQ(applied.cursorOffset, c.expectedCursor) << c.text;
    }
}

TEST(CodeCompletionText, CardShowsTheInsertionOrTheDeletedStretch)
{
    // With nothing to insert, the card shows what would be deleted: three characters before offset
    // 5 of "hello world" are "llo".
    CodeCompletionPreview preview{{"/a.py", "Python", "hello world", 5, {}}, {"", 3, 0}};
    EXPECT_EQ(codeCompletionDisplayText(preview), "llo");
    preview.suggestion = {"", 0, 99};
    EXPECT_EQ(codeCompletionDisplayText(preview), " world");
    // Long insertions are cut to 520 characters including the three dots, 517 + 3.
    preview.suggestion = {QString(600, u'q'), 0, 0};
    EXPECT_EQ(codeCompletionDisplayText(preview), QString(517, u'q') + "...");
    // A tab is shown as two spaces.
    preview.suggestion = {"\tx", 0, 0};
    EXPECT_EQ(codeCompletionDisplayText(preview), "  x");
}

} // namespace
