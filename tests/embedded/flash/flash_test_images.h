#pragma once

#include <QByteArray>
#include <QRandomGenerator>

// A reproducible image of random bytes (random data catches swapped or shifted blocks).
inline QByteArray randomImage(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}
