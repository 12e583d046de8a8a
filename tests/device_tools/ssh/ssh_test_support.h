/*
 * Lets plain synchronous tests drive QCoro tasks and reach the sshd fixture. A task given to await
 * is run by record, which stores its value or exception in an Outcome, while await spins the event
 * loop until the done flag is set and then returns or rethrows. failureOf builds on await and
 * turns a failure into text. profileFor and IsolatedConnector supply the two ends of a connection:
 * login data taken from the fixture, and a connector whose records live in a temporary folder.
 */
#pragma once

#include "support/coro_test_support.h"

#include "common/orvex_exception.h"
#include "device_tools/ssh/client_ssh_connector.h"
#include "fixtures/sshd/sshd_fixture.h"
#include "support/sshd_rig_connector.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace ssh_test {

template<typename T>
struct Outcome {
    // Optional, so that T needs no default constructor; record builds the value in place.
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

template<typename T>
QCoro::Task<> record(QCoro::Task<T> task, Outcome<T> *outcome)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            outcome->value.emplace(co_await std::move(task));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    // Set last, because await stops spinning on this flag and reads value and error right after.
    outcome->done = true;
}

// std::optional<void> is not allowed, so tasks without a result store a bool in its place.
template<>
struct Outcome<void> {
    std::optional<bool> value;
    std::exception_ptr error;
    bool done = false;
};

template<>
inline QCoro::Task<> record<void>(QCoro::Task<> task, Outcome<void> *outcome)
{
    try {
        co_await std::move(task);
        outcome->value = true;
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

// Runs task to its end on the event loop and gives its value, rethrowing its failure.
template<typename T>
auto await(QCoro::Task<T> task, int limitMs = 60000)
{
    Outcome<T> outcome;
    // QCoro tasks start when called and run on after their Task object is dropped, so the returned
    // task need not be kept; the outcome reports the end.
    record<T>(std::move(task), &outcome);
    spinUntil([&] { return outcome.done; }, limitMs);
    if (!outcome.done)
        throw std::runtime_error("task did not finish");
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    // For a void task nothing is returned and auto deduces void.
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

// The message of the OrvexException that task fails with; empty when it succeeds.
template<typename T>
QString failureOf(QCoro::Task<T> task, int limitMs = 60000)
{
    // Failures that are no OrvexException, including await's own "task did not finish", get a
    // prefix, so they are not mistaken for an expected message or for success.
    try {
        await(std::move(task), limitMs);
    } catch (const OrvexException &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QStringLiteral("unexpected: ") + QString::fromUtf8(error.what());
    }
    return {};
}

inline SshConnectionProfile profileFor(const SshdFixture &sshd)
{
    SshConnectionProfile profile;
    profile.host = sshd.host();
    profile.port = sshd.port();
    profile.username = sshd.user();
    profile.password = sshd.password();
    profile.connectTimeout = kSshdRigConnectTimeout;
    return profile;
}

// A connector with its own host-key and upload-folder records, so runs never see each
// other's keys or folders.
class IsolatedConnector {
public:
    explicit IsolatedConnector(SshLiveness liveness = {})
        : knownHosts_(std::make_shared<SshKnownHosts>(dir_.filePath(QStringLiteral("known_hosts.json")))),
          uploadFolders_(std::make_shared<SftpUploadFolders>(dir_.filePath(QStringLiteral("upload_folders.json")))),
          connector_(knownHosts_, liveness, uploadFolders_)
    {
    }
    ClientSshConnector &operator*() { return connector_; }
    ClientSshConnector *operator->() { return &connector_; }
    const std::shared_ptr<SshKnownHosts> &knownHosts() const { return knownHosts_; }
    const std::shared_ptr<SftpUploadFolders> &uploadFolders() const { return uploadFolders_; }

private:
    // Declared first because the two stores take their paths from it during construction, and
    // members are initialised in this order. It is also destroyed last, so the folder is removed
    // after the connector and the stores are gone.
    QTemporaryDir dir_;
    std::shared_ptr<SshKnownHosts> knownHosts_;
    std::shared_ptr<SftpUploadFolders> uploadFolders_;
    ClientSshConnector connector_;
};

} // namespace ssh_test
