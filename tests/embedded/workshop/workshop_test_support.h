#pragma once

#include "auth/client/auth_client_exception.h"
#include "auth/client/auth_http_client.h"
#include "embedded/workshop/workshop_http_client.h"

#include "support/await_task.h"
#include "fake_account_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

// The workshop client against the loopback account-service fake, signed in as "ada"
// (and "bob" for what belongs to someone else).
class WorkshopServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeAccountService::User ada;
        ada.email = QStringLiteral("ada@orvexdeck.example");
        ada.username = QStringLiteral("ada");
        token = service.addUser(ada);
        FakeAccountService::User bob;
        bob.email = QStringLiteral("bob@orvexdeck.example");
        bob.username = QStringLiteral("bob");
        bobToken = service.addUser(bob);
        client = clientFor(service.baseUrl());
    }

    static std::unique_ptr<WorkshopHttpClient> clientFor(const QUrl &base, WorkshopHttpExchange::Limits limits = {})
    {
        return std::make_unique<WorkshopHttpClient>(base, orvexApiHttpClient(base), limits);
    }

    FakeAccountService service;
    QString token;
    QString bobToken;
    std::unique_ptr<WorkshopHttpClient> client;
};

// The failure a call ends with, as the given exception type (a test failure when it
// succeeds or fails otherwise).
template<typename Exception, typename T>
std::optional<Exception> failureOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const Exception &error) {
        return error;
    } catch (const std::exception &other) {
        ADD_FAILURE() << "failed otherwise: " << other.what();
        return std::nullopt;
    }
    ADD_FAILURE() << "the call succeeded";
    return std::nullopt;
}
