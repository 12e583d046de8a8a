#pragma once

#include "host_channels/method_channel.h"
#include "support/await_task.h"
#include "support/coro_test_support.h"

#include <QHash>
#include <QList>
#include <QVariant>

#include <memory>
#include <optional>

// A stand-in for the iOS host's side of "orvexdeck/native_shell", on a registry of its
// own: it answers each method as scripted (a value, an error, "not implemented", or
// not at all), records every call, and plays the native side's own calls into the
// application (a tap on its tab bar is "selectTab"). A method without a script answers
// null. Calls left unanswered end when the peer goes, as if its handler were gone.
class ScriptedNativeShellPeer {
public:
    struct Answer {
        enum class Kind { Value, Error, NotImplemented, Never };
        Kind kind = Kind::Value;
        QVariant value;

        static Answer with(QVariant value) { return {Kind::Value, std::move(value)}; }
        static Answer error() { return {Kind::Error, {}}; }
        static Answer notImplemented() { return {Kind::NotImplemented, {}}; }
        static Answer never() { return {Kind::Never, {}}; }
    };

    struct Call {
        QString method;
        QVariant arguments;
    };

    // The native side's answers to "configureTabs" and whether each hands the tab bar
    // over: only exactly true does.
    struct HandOverCase {
        const char *name;
        std::optional<Answer> answer; // none: the native side has no handler at all
        bool handedOver;
    };
    static QList<HandOverCase> handOverAnswers()
    {
        return {
            {"true", Answer::with(true), true},
            {"false", Answer::with(false), false},
            {"null", Answer::with(QVariant()), false},
            {"the text true", Answer::with(QStringLiteral("true")), false},
            {"the number 1", Answer::with(1), false},
            {"an error", Answer::error(), false},
            {"not implemented", Answer::notImplemented(), false},
            {"no native handler", std::nullopt, false},
        };
    }

    MethodChannelRegistry registry;
    QList<Call> calls;

    ScriptedNativeShellPeer()
    {
        registry.setHandler(OrvexChannels::nativeShell,
                            [this](const QString &method, const QVariant &arguments) { return serve(method, arguments); });
    }

    void answer(const QString &method, Answer answer) { answers_.insert(method, std::move(answer)); }

    int callCount(const QString &method) const
    {
        int count = 0;
        for (const Call &call : calls)
            count += call.method == method ? 1 : 0;
        return count;
    }

    // The native side calls the application, as a tap on its tab bar does.
    MethodCallResult call(const QString &method, const QVariant &arguments)
    {
        return awaitTask(registry.invokeApplication(OrvexChannels::nativeShell, method, arguments));
    }
    MethodCallResult tapTab(const QVariant &index) { return call(QStringLiteral("selectTab"), index); }

private:
    QCoro::Task<MethodCallResult> serve(QString method, QVariant arguments)
    {
        calls.append({method, arguments});
        const Answer scripted = answers_.value(method, Answer::with(QVariant()));
        switch (scripted.kind) {
        case Answer::Kind::Value:
            co_return MethodCallResult::success(scripted.value);
        case Answer::Kind::Error:
            co_return MethodCallResult::failure({QStringLiteral("native_failed"), QStringLiteral("scripted"), {}});
        case Answer::Kind::NotImplemented:
            co_return MethodCallResult::notImplemented();
        case Answer::Kind::Never:
            break;
        }
        TestGate *gate = never_.get();
        co_await gate->wait();
        co_return MethodCallResult::missingHandler();
    }

    QHash<QString, Answer> answers_;
    std::unique_ptr<TestGate> never_ = std::make_unique<TestGate>();
};
