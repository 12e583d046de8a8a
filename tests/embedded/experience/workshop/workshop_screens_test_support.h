/*
 * Connects a panel controller to a loopback account service and stops just short of signing in, so
 * a test can still add firmwares or script replies before the first load. Handing over the token
 * in signIn() is what starts that load, and the call returns once the panel has a list or an
 * error. What the panel asks or reports through its callbacks ends up in the lists declared at the
 * end, which tests fill or read directly.
 */
#pragma once

#include "auth/client/auth_http_client.h"
#include "embedded/experience/workshop/embedded_workshop_panel_controller.h"
#include "embedded/workshop/workshop_http_client.h"

#include "embedded/experience/embedded_boards_test_catalog.h"
#include "fake_account_service.h"
#include "support/await_task.h"
#include "support/coro_test_support.h"

#include <QDateTime>
#include <QStringList>
#include <gtest/gtest.h>

#include <deque>
#include <memory>

// The workshop screens' controllers against the loopback account service, signed in as
// ada (bob publishes what is someone else's). Confirmation dialogs answer from a queue
// (and record their titles); error toasts are recorded.
class WorkshopScreensTest : public ::testing::Test {
protected:
    using Json = nlohmann::ordered_json;

    void SetUp() override
    {
        FakeAccountService::User ada;
        ada.email = QStringLiteral("ada@orvexdeck.example");
        ada.username = QStringLiteral("ada");
        // Only this user's token is kept; bob exists so that firmwares can belong to somebody
        // else.
        token = service.addUser(ada);
        FakeAccountService::User bob;
        bob.email = QStringLiteral("bob@orvexdeck.example");
        bob.username = QStringLiteral("bob");
        service.addUser(bob);
        auth = std::make_unique<AuthHttpClient>(service.baseUrl(), orvexApiHttpClient(service.baseUrl()), std::chrono::seconds(20));

        panel.setApi(std::make_shared<WorkshopHttpClient>(service.baseUrl(), orvexApiHttpClient(service.baseUrl())));
        panel.setAuthApi(auth.get());
        panel.setProduct(product);
        panel.setProducts({product, otherProduct});
        panel.setConfirm([this](QVariantMap options) -> QCoro::Task<bool> {
            asked.append(options.value(QStringLiteral("title")).toString());
            // An empty queue means "no", so a dialog the test did not expect declines instead of
            // blocking.
            const bool answer = answers.empty() ? false : answers.front();
            if (!answers.empty())
                answers.pop_front();
            co_return answer;
        });
        panel.setToast([this](QString message) { toasts.append(message); });
        panel.setUsername(QStringLiteral("ada"));
    }

    void signIn()
    {
        panel.setToken(token);
        // An error also ends the wait, so a test that scripts a refusal can use this helper too.
        ASSERT_TRUE(spinUntil([&] { return panel.loaded() || !panel.errorText().isEmpty(); }));
    }

    // A firmware record as the server lists it; created `ageDays` days ago.
    static Json record(const QString &id, const QString &chip = QStringLiteral("esp32"), QStringList productIds = {},
                       int ageDays = 0)
    {
        Json ids = Json::array();
        for (const QString &product : productIds)
            ids.push_back(product.toStdString());
        // Counted back from a fixed noon in UTC, so an `ageDays` of 9 gives 11 March 2025 on any
        // machine and a larger value sorts as older.
        const qint64 created = QDateTime(QDate(2025, 3, 20), QTime(12, 0), Qt::UTC).addDays(-ageDays).toMSecsSinceEpoch();
        return Json{{"id", id.toStdString()}, {"name", ("固件 " + id).toStdString()}, {"chip", chip.toStdString()},
                    {"productIds", ids}, {"createdAt", created}, {"status", "approved"}};
    }

    // Adds a firmware as its owner published it (the listing names the owner).
    QString addFirmware(Json entry, const QByteArray &payload, const QString &owner)
    {
        entry["username"] = owner.toStdString();
        return service.addWorkshopFirmware(entry, payload, owner);
    }

    QStringList visibleIds() const
    {
        QStringList ids;
        for (const WorkshopFirmware &firmware : panel.visibleFirmwares())
            ids.append(firmware.id);
        return ids;
    }

    FakeAccountService service;
    QString token;
    // Declared before the panel, which holds a raw pointer to it: members are destroyed in reverse
    // order, so the panel goes first.
    std::unique_ptr<AuthHttpClient> auth;
    EmbeddedProductPtr product = boardsProduct(boardsProductJson(QStringLiteral("devkit")));
    EmbeddedProductPtr otherProduct = boardsProduct(boardsProductJson(QStringLiteral("otherkit")));
    EmbeddedWorkshopPanelController panel;
    std::deque<bool> answers;
    QStringList asked;
    QStringList toasts;
};
