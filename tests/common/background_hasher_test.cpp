#include "common/background_hasher.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

TEST(BackgroundHasher, DigestEqualsHashingInlineWhateverThePiecesAndTheLimit)
{
    QRandomGenerator random(11);
    QByteArray data(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (char &byte : data)
        byte = char(random.bounded(256));
    Sha256Hasher inline_;
    inline_.addData(data);

    // A limit smaller than some pieces, one that makes add() wait often, and the default.
    for (const qsizetype limit : {qsizetype(1000), qsizetype(64 * 1024), qsizetype(4 * 1024 * 1024)}) {
        SCOPED_TRACE(limit);
        Sha256Hasher hasher;
        {
            BackgroundHasher background(hasher, limit);
            qsizetype at = 0;
            while (at < data.size()) {
                const qsizetype size = std::min<qsizetype>(random.bounded(300 * 1024), data.size() - at);
                background.add(data.constData() + at, size); // size 0 is allowed and adds nothing
                at += size;
            }
            background.finish();
            EXPECT_EQ(hasher.hexDigest(), inline_.hexDigest());
        } // the destructor after finish() has nothing left to wait for
        EXPECT_EQ(hasher.hexDigest(), inline_.hexDigest());
    }
}
