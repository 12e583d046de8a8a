/*
 * Answers device-list calls from memory and logs each call's arguments before it can wait or fail,
 * so a test can check attempts as well as results. Saves and deletes are only logged: neither
 * changes the scripted lists, so a later listing returns the same devices. A series mapped to an
 * empty vector lists as empty, while one without an entry throws.
 */
#pragma once

#include "support/coro_test_support.h"
#include "support/stub_auth_api.h"

#include <QStringList>

#include <map>
#include <vector>

// The account as the store sees it: scripted lists per series, and a record of writes.
class ScriptedAccount : public StubAuthApi {
public:
    std::map<QString, std::vector<SavedDevice>> lists; // series -> list; absent: unreachable
    std::vector<QString> listCalls;
    std::vector<QStringList> saves;
    std::vector<QStringList> deletes;
    bool deleteSucceeds = true;
    TestGate *deleteGate = nullptr;

    QCoro::Task<std::vector<SavedDevice>> listDevices(QString token, QString series) override
    {
        listCalls.push_back(series + u'@' + token);
        const auto found = lists.find(series);
        if (found == lists.end())
            throw unavailable();
        co_return found->second;
    }
    QCoro::Task<> saveDevice(QString token, QString series, QString productType, QString serial, QString host,
                             int port, QString username) override
    {
        saves.push_back({token, series, productType, serial, host, QString::number(port), username});
        co_return;
    }
    QCoro::Task<> deleteDevice(QString token, QString series, QString serial) override
    {
        deletes.push_back({token, series, serial});
        // The delete is already logged here, so a test can see it while the gate holds it.
        // `deleteSucceeds` is read only after the gate opens.
        if (deleteGate)
            co_await deleteGate->wait();
        if (!deleteSucceeds)
            throw unavailable();
    }
};
