#pragma once

#include <QByteArray>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// A JSON fixture as the bytes a parser reads.
template <typename JsonDocument>
QByteArray textOf(const JsonDocument &document)
{
    return QByteArray::fromStdString(document.dump());
}

// An object's keys in the order it holds them.
template <typename JsonDocument>
std::vector<std::string> keysOf(const JsonDocument &object)
{
    std::vector<std::string> keys;
    for (const auto &item : object.items())
        keys.push_back(item.key());
    return keys;
}
