#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vimbrel::shell {

// Message numbers a later start (or another local program) may hand to the running instance.
constexpr quint32 kCopyDataMessage = 74; // a copy-data record: a file named on the command line
constexpr quint32 kFolderRefreshMessage = 0x8000 + 200; // read the shown folder again

// One message to the running instance: the message number and a copy-data record (dwData, then cbData bytes).
// A plain value type.
struct InstanceMessage {
    quint32 message = kCopyDataMessage;
    quint64 dwData = 0;
    QByteArray data; // the record's bytes; cbData is its size

    // The record of a file argument: dwData 0, its UTF-8 bytes and a terminating zero byte (cbData = length + 1).
    static InstanceMessage copyData(const QString &text);
    static InstanceMessage folderRefresh();

    quint32 cbData() const { return static_cast<quint32>(data.size()); }

    // The text the way the receiver takes it: at most cbData bytes, its terminator included, ending at the first
    // zero byte; a record without a zero byte loses its last byte to the terminator.
    QString text() const;

    // Wire form: message, dwData and cbData in network byte order, then the bytes.
    static constexpr int kHeaderSize = 16;
    // A record larger than this is refused; no path comes near it.
    static constexpr quint32 kMaxData = 64 * 1024;
    QByteArray encode() const;
    // The message at the start of `bytes` with the number of bytes it took; nothing while incomplete. An invalid
    // header (cbData above kMaxData) sets `invalid`.
    static std::optional<InstanceMessage> decode(const QByteArray &bytes, qsizetype *consumed, bool *invalid);

    bool operator==(const InstanceMessage &) const = default;
};

} // namespace vimbrel::shell
