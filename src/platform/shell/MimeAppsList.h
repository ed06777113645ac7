#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace vimbrel::shell {

// The default applications of a mimeapps.list file, edited line by line: only the line of the MIME type that
// changes is touched (or added, or removed); every other line stays byte for byte. A plain value type.
class MimeAppsList {
public:
    MimeAppsList() = default;
    explicit MimeAppsList(const QString &fileName);

    // The user's list in $XDG_CONFIG_HOME.
    static QString userFileName();

    // Reads the file; a missing file is an empty list. False when it exists but cannot be read.
    bool load();
    // Writes through a temporary file that replaces the old one in one step (the target of a symbolic link, so
    // a linked file stays linked). False when it cannot be written; the old file stays whole then.
    bool save() const;
    QString fileName() const { return m_fileName; }

    void setBytes(const QByteArray &bytes);
    QByteArray bytes() const;

    // The value of the MIME type (letter case aside) in [Default Applications], as written after "=" (a list of
    // desktop file ids, each followed by ";"); empty when there is none.
    QString defaultApplication(QStringView mimeType) const;
    // The first desktop file id of that value.
    QString firstDefaultApplication(QStringView mimeType) const;
    // Sets the value, adding the line (and the group) when missing; an empty value removes the line.
    void setDefaultApplication(QStringView mimeType, const QString &value);

private:
    struct Found {
        qsizetype group = -1; // the group's header line
        qsizetype lastEntry = -1; // the group's last key line
        qsizetype entry = -1; // the MIME type's line
    };
    Found find(QStringView mimeType) const;

    QString m_fileName;
    QList<QByteArray> m_lines; // without their "\n"
    bool m_endsWithNewline = true;
};

} // namespace vimbrel::shell
