#pragma once

#include "common/orvex_exception.h"

#include <QByteArray>
#include <QList>

// One contiguous block of a decoded Intel HEX image.
struct IntelHexRegion {
    qint64 start = 0;  // absolute address of the first byte
    QByteArray bytes;  // the data from start on, without gaps

    bool operator==(const IntelHexRegion &) const = default;
};

// A malformed Intel HEX text; the message names the fault for the user.
class IntelHexException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};

// Quick test that tells Intel HEX text from a raw image: after an optional UTF-8
// byte-order mark and blank characters comes ':' followed by hexadecimal digits.
bool looksLikeIntelHex(const QByteArray &bytes);

// Decodes Intel HEX text into its regions, ascending by start. Throws
// IntelHexException at the first offending record; records that give any address
// twice (the same start, or overlapping ranges) are rejected, because a writer that
// flashes region by region would otherwise program those bytes twice.
QList<IntelHexRegion> decodeIntelHex(const QByteArray &bytes);

namespace IntelHexMessages {
inline const QString missingColon = QStringLiteral("Intel HEX 记录必须以 : 开头。");
inline const QString invalidLength = QStringLiteral("Intel HEX 记录长度无效。");
inline const QString nonHexCharacter = QStringLiteral("Intel HEX 记录含非十六进制字符。");
inline const QString countMismatch = QStringLiteral("Intel HEX 记录长度与声明的字节数不符。");
inline const QString checksumMismatch = QStringLiteral("Intel HEX 记录校验和不符。");
inline const QString missingEndRecord = QStringLiteral("Intel HEX 缺少结束记录。");
inline const QString noData = QStringLiteral("Intel HEX 不含任何数据。");
// "Intel HEX 记录类型 {type} 不受支持。" with the type in decimal.
QString unsupportedRecordType(int type);
// A data record giving an address an earlier record already gave: names that address
// and the record's line (counted from 1 in the file).
QString duplicateAddress(qint64 address, qint64 line);
// A data record whose bytes run past the 32-bit address space: names its line.
QString beyondAddressSpace(qint64 line);
// The file is text in a wide encoding ("UTF-16" or "UTF-32"), not ASCII.
QString wideTextEncoding(const QString &encoding);
} // namespace IntelHexMessages
