#pragma once

// Readable failure messages for Qt values in GoogleTest assertions; every test file gets them (vimbrel_add_test
// includes this header first), so no value prints as raw bytes or a string as a list of characters.
#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <ostream>

inline void PrintTo(const QString &value, std::ostream *out)
{
    *out << '"' << value.toStdString() << '"';
}

// Each item quoted, so empty items show.
inline void PrintTo(const QStringList &value, std::ostream *out)
{
    *out << '[';
    for (qsizetype i = 0; i < value.size(); ++i) {
        *out << (i ? ", " : "");
        PrintTo(value.at(i), out);
    }
    *out << ']';
}

// Printable ASCII as it is, other bytes escaped; long arrays are cut, their size shown.
inline void PrintTo(const QByteArray &value, std::ostream *out)
{
    constexpr qsizetype kShown = 200;
    *out << '"';
    for (qsizetype i = 0; i < std::min(value.size(), kShown); ++i) {
        const unsigned char c = static_cast<unsigned char>(value.at(i));
        if (c == '\n') {
            *out << "\\n";
        } else if (c == '"' || c == '\\') {
            *out << '\\' << char(c);
        } else if (c >= 0x20 && c < 0x7f) {
            *out << char(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            *out << escaped;
        }
    }
    *out << (value.size() > kShown ? "\"... (" : "\" (") << value.size() << " bytes)";
}

inline void PrintTo(const QSize &value, std::ostream *out)
{
    *out << value.width() << 'x' << value.height();
}

inline void PrintTo(const QPoint &value, std::ostream *out)
{
    *out << '(' << value.x() << ", " << value.y() << ')';
}

inline void PrintTo(const QRect &value, std::ostream *out)
{
    *out << value.width() << 'x' << value.height() << " at (" << value.x() << ", " << value.y() << ')';
}
