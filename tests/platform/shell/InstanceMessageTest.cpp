/*
 * Checks InstanceMessage, the record one instance sends another. It covers a copy-data record
 * holding a UTF-8 path plus a NUL terminator, a text() reader bounded by the record's bytes, and
 * an encoding with a fixed header that decode accepts only once the whole message has arrived.
 */
#include "platform/shell/InstanceMessage.h"

#include <gtest/gtest.h>

using vimbrel::shell::InstanceMessage;

TEST(InstanceMessage, CopyDataRecordIsUtf8WithTerminator)
{
    const QString path = QStringLiteral("/tmp/abc.jpg");
    const InstanceMessage record = InstanceMessage::copyData(path);
    EXPECT_EQ(record.message, vimbrel::shell::kCopyDataMessage);
    EXPECT_EQ(record.dwData, 0u);
    // Twelve characters plus the terminator give 13 bytes.
    EXPECT_EQ(record.cbData(), 13u);
    EXPECT_EQ(record.data, QByteArray("/tmp/abc.jpg", 13));
    EXPECT_EQ(record.text(), path);

    const QString wide = QStringLiteral("/tmp/Fotos/Ünïcødé 写真 😀.jpg");
    const InstanceMessage wideRecord = InstanceMessage::copyData(wide);
    // The non-ASCII characters take several UTF-8 bytes each, so cbData counts bytes, not
    // characters.
    EXPECT_EQ(wideRecord.cbData(), quint32(wide.toUtf8().size() + 1));
    EXPECT_EQ(wideRecord.text(), wide);
}

TEST(InstanceMessage, TextNeverReadsPastTheRecord)
{
    struct Case {
        QByteArray data;
        QString text;
    };
    // text stops at the first NUL. When there is no NUL, the last byte is treated as the
    // terminator, so ten letters give nine and a single byte gives nothing.
    const Case cases[] = {
        { QByteArray("abcdefghij", 10), QStringLiteral("abcdefghi") }, // no terminator: the last byte gives way
        { QByteArray("abc\0def\0", 8), QStringLiteral("abc") },
        { QByteArray("\0", 1), QString() },
        { QByteArray(), QString() },
        { QByteArray("x", 1), QString() },
    };
    for (const Case &c : cases) {
        InstanceMessage record;
        record.data = c.data;
        EXPECT_EQ(record.text(), c.text) << c.data.toHex().constData();
    }
}

TEST(InstanceMessage, WireFormRoundTripsAndWaitsForWholeMessage)
{
    InstanceMessage sent = InstanceMessage::copyData(QStringLiteral("/home/ann/a b.jpg"));
    // Each byte of dwData differs, so a wrong byte order in the encoding would show.
    sent.dwData = 0x0102030405060708ull;
    const QByteArray wire = sent.encode() + QByteArray("tail");
    // The 17-byte path plus its terminator make 18 data bytes, and "tail" adds 4 more.
    ASSERT_EQ(wire.size(), InstanceMessage::kHeaderSize + 18 + 4);

    qsizetype consumed = 0;
    bool invalid = false;
    // Every prefix shorter than the whole message yields nothing without being flagged invalid,
    // which means "wait for more bytes".
    for (qsizetype size = 0; size < InstanceMessage::kHeaderSize + 18; ++size) {
        EXPECT_FALSE(InstanceMessage::decode(wire.left(size), &consumed, &invalid)) << size;
        EXPECT_FALSE(invalid);
    }
    const auto received = InstanceMessage::decode(wire, &consumed, &invalid);
    ASSERT_TRUE(received);
    EXPECT_EQ(*received, sent);
    // consumed covers only the message, not the trailing bytes.
    EXPECT_EQ(consumed, InstanceMessage::kHeaderSize + 18);

    const auto refresh = InstanceMessage::decode(InstanceMessage::folderRefresh().encode(), &consumed, &invalid);
    ASSERT_TRUE(refresh);
    EXPECT_EQ(refresh->message, vimbrel::shell::kFolderRefreshMessage);
    EXPECT_EQ(refresh->cbData(), 0u);
}

TEST(InstanceMessage, OversizedRecordIsRefusedFromItsHeader)
{
    InstanceMessage huge;
    huge.data = QByteArray(InstanceMessage::kMaxData + 1, 'a');
    qsizetype consumed = 0;
    bool invalid = false;
    // The header alone gives a length above kMaxData, so decode flags the record invalid without
    // waiting for its body.
    EXPECT_FALSE(InstanceMessage::decode(huge.encode().left(InstanceMessage::kHeaderSize), &consumed, &invalid));
    EXPECT_TRUE(invalid);
}
