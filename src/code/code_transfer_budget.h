#pragma once

#include <QString>

// What one folder copy or folder download may move: 2 GiB and 10000 entries, counted as
// the work proceeds. label names the work in the messages ("复制", "下载").
class CodeTransferBudget {
public:
    explicit CodeTransferBudget(QString label);

    // Counts n more bytes; fails when the total is then over the limit.
    void addBytes(qint64 n);
    // Fails when n more bytes would pass the limit.
    void ensureBytesAvailable(qint64 n) const;
    // Counts one more entry; fails past the entry limit.
    void addEntry();

private:
    [[noreturn]] void failTotalSize() const;

    QString label_;
    qint64 bytes_ = 0;
    int entries_ = 0;
};
