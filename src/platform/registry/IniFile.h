#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QStringDecoder;

namespace vimbrel::registry {

// An INI file held in memory with these semantics: section and key
// names match without regard to letter case, values are raw text (no escapes, no list splitting), the first
// matching section and key win, and writing keeps the order of sections, keys and comment lines.
// A plain value type: concurrent const use from several threads is safe, writes need the owner's lock.
class IniFile {
public:
    IniFile() = default;
    // Reads the file when it exists (UTF-8, a leading byte-order mark is skipped); remembers the name for save().
    explicit IniFile(const QString &fileName);

    // Replaces the content by the parsed text; the file name stays.
    void setText(QStringView text);
    // Replaces the content by the bytes decoded as UTF-8 (byte-order mark skipped) or with the given decoder.
    void setBytes(const QByteArray &bytes);
    void setBytes(const QByteArray &bytes, QStringDecoder &decoder);
    // The whole file as it would be written: "[Section]" lines and "key=value" lines, "\n" line ends.
    QString text() const;

    // Loads the named file; false when it cannot be read (the content is then empty). Remembers the name.
    bool load(const QString &fileName);
    // Writes the content as UTF-8 to the remembered file through a temporary file that replaces it in one step;
    // false (and the old file untouched) when it cannot be written.
    bool save() const;
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }

    QString readString(QStringView section, QStringView key, const QString &defaultValue = {}) const;
    // Decimal, or hexadecimal with "$" or "0x"; the default when missing or not a number.
    int readInteger(QStringView section, QStringView key, int defaultValue = 0) const;
    // Any non-zero integer is true.
    bool readBool(QStringView section, QStringView key, bool defaultValue = false) const;

    // Replaces the first matching key, else appends the key to the first matching section, else appends a new
    // section. A line break in a value cannot be stored in a line: it is written as a blank.
    void writeString(QStringView section, QStringView key, const QString &value);
    void writeInteger(QStringView section, QStringView key, int value);
    void writeBool(QStringView section, QStringView key, bool value);

    bool sectionExists(QStringView section) const;
    bool valueExists(QStringView section, QStringView key) const;
    QStringList sections() const;
    // Keys of the first matching section in file order (duplicates listed once, as the first one).
    QStringList keys(QStringView section) const;
    // Key and value pairs of the first matching section in file order (the first of duplicate keys).
    QList<QPair<QString, QString>> sectionValues(QStringView section) const;

    // Removes every section of that name.
    void eraseSection(QStringView section);
    // Removes the first matching key of the first matching section.
    void deleteKey(QStringView section, QStringView key);
    void clear();

private:
    struct Line {
        QString key; // empty for a comment or blank line
        QString value; // the raw text of a comment or blank line
        bool comment = false;
    };
    struct Section {
        QString name;
        QList<Line> lines;
    };

    const Section *findSection(QStringView name) const;
    Section *findSection(QStringView name);
    static const Line *findKey(const Section &section, QStringView key);

    QString m_fileName;
    QList<Line> m_head; // comment lines before the first section
    QList<Section> m_sections;
};

} // namespace vimbrel::registry
