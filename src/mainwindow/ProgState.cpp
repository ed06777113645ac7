/*
 * Converts ProgState to and from its fixed 52-byte record. Byte 0 holds the window state. The
 * 32-bit little-endian integers sit at offsets 4 to 28, 44 and 48. Single 0 or 1 bytes sit at 32
 * and 33, and from 34 for the tab flags. encode starts from zeros, so the unused bytes 1 to 3 and
 * 41 to 43 are always zero.
 */
#include "mainwindow/ProgState.h"

#include <QtEndian>

namespace vimbrel::mainwindow {

namespace {

void putInt(QByteArray &bytes, int offset, std::int32_t value)
{
    qToLittleEndian<std::int32_t>(value, bytes.data() + offset);
}

std::int32_t getInt(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<std::int32_t>(bytes.constData() + offset);
}

} // namespace

QByteArray ProgState::encode() const
{
    QByteArray bytes(kSize, '\0');
    bytes[0] = static_cast<char>(windowState);
    putInt(bytes, 4, left);
    putInt(bytes, 8, top);
    putInt(bytes, 12, width);
    putInt(bytes, 16, height);
    putInt(bytes, 20, upHeight);
    putInt(bytes, 24, rightWidth);
    putInt(bytes, 28, leftWidth);
    bytes[32] = leftShown ? 1 : 0;
    bytes[33] = rightShown ? 1 : 0;
    for (std::size_t i = 0; i < leftTabs.size(); ++i) {
        bytes[34 + int(i)] = leftTabs[i] ? 1 : 0;
    }
    for (std::size_t i = 0; i < rightTabs.size(); ++i) {
        bytes[38 + int(i)] = rightTabs[i] ? 1 : 0;
    }
    putInt(bytes, 44, rightPage);
    putInt(bytes, 48, leftPage);
    return bytes;
}

std::optional<ProgState> ProgState::decode(const QByteArray &bytes)
{
    // Rejecting every other length before any read keeps each fixed offset below inside the array.
    if (bytes.size() != kSize) {
        return std::nullopt;
    }
    ProgState s;
    s.windowState = static_cast<std::uint8_t>(bytes[0]);
    s.left = getInt(bytes, 4);
    s.top = getInt(bytes, 8);
    s.width = getInt(bytes, 12);
    s.height = getInt(bytes, 16);
    s.upHeight = getInt(bytes, 20);
    s.rightWidth = getInt(bytes, 24);
    s.leftWidth = getInt(bytes, 28);
    // Any nonzero byte reads as true.
    s.leftShown = bytes[32] != 0;
    s.rightShown = bytes[33] != 0;
    for (std::size_t i = 0; i < s.leftTabs.size(); ++i) {
        s.leftTabs[i] = bytes[34 + int(i)] != 0;
    }
    for (std::size_t i = 0; i < s.rightTabs.size(); ++i) {
        s.rightTabs[i] = bytes[38 + int(i)] != 0;
    }
    s.rightPage = getInt(bytes, 44);
    s.leftPage = getInt(bytes, 48);
    return s;
}

} // namespace vimbrel::mainwindow
