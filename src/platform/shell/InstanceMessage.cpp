/*
 * Builds, reads and serializes the messages a later start sends to the running instance. copyData
 * and folderRefresh make the two kinds, encode writes a 16-byte big-endian header followed by the
 * record bytes, and decode reads one such frame back from a growing receive buffer and reports how
 * many bytes it used.
 */
#include "platform/shell/InstanceMessage.h"

#include <QtEndian>

namespace vimbrel::shell {

InstanceMessage InstanceMessage::copyData(const QString &text)
{
    InstanceMessage message;
    message.data = text.toUtf8();
    // The terminator counts in cbData, so "a.txt" gives six bytes.
    message.data.append('\0');
    return message;
}

InstanceMessage InstanceMessage::folderRefresh()
{
    InstanceMessage message;
    message.message = kFolderRefreshMessage;
    return message;
}

QString InstanceMessage::text() const
{
    if (data.isEmpty()) {
        return {};
    }
    // The final byte is dropped as the terminator, then the view is cut at any earlier zero; for
    // the six bytes of "a.txt" the view holds five.
    QByteArrayView bytes(data.constData(), data.size() - 1);
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0) {
        bytes = bytes.first(zero);
    }
    return QString::fromUtf8(bytes);
}

QByteArray InstanceMessage::encode() const
{
    QByteArray bytes(kHeaderSize, Qt::Uninitialized);
    qToBigEndian<quint32>(message, bytes.data());
    qToBigEndian<quint64>(dwData, bytes.data() + 4);
    qToBigEndian<quint32>(cbData(), bytes.data() + 12);
    bytes.append(data);
    return bytes;
}

std::optional<InstanceMessage> InstanceMessage::decode(const QByteArray &bytes, qsizetype *consumed, bool *invalid)
{
    *consumed = 0;
    *invalid = false;
    if (bytes.size() < kHeaderSize) {
        return std::nullopt;
    }
    const quint32 size = qFromBigEndian<quint32>(bytes.constData() + 12);
    // This is checked before waiting for the payload, so a header that announces more than
    // kMaxData is refused at once instead of being buffered.
    if (size > kMaxData) {
        *invalid = true;
        return std::nullopt;
    }
    if (bytes.size() < kHeaderSize + qsizetype(size)) {
        return std::nullopt;
    }
    InstanceMessage message;
    message.message = qFromBigEndian<quint32>(bytes.constData());
    message.dwData = qFromBigEndian<quint64>(bytes.constData() + 4);
    message.data = bytes.mid(kHeaderSize, size);
    *consumed = kHeaderSize + size;
    return message;
}

} // namespace vimbrel::shell
