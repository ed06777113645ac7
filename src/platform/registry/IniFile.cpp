/*
 * Parses INI text into a head list of lines before any section plus a list of sections, each
 * holding its lines in file order, and writes them back in that same order. setBytes decodes bytes
 * and hands the text to setText, load reads a file into setBytes, and text() rebuilds the file
 * that save() writes as UTF-8. Every lookup walks sections and lines in order with letter case
 * ignored, so the first match wins. Writes change values in place and keep comment and blank lines
 * where they were.
 */
#include "platform/registry/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace vimbrel::registry {

namespace {

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Returns the value untouched when it has no CR or LF, which avoids a copy; otherwise each CR and
// each LF becomes one blank, so "a\r\nb" turns into "a  b" with two blanks.
QString singleLine(const QString &value)
{
    if (!value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r'))) {
        return value;
    }
    QString result = value;
    result.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result;
}

} // namespace

IniFile::IniFile(const QString &fileName)
{
    load(fileName);
}

void IniFile::clear()
{
    m_head.clear();
    m_sections.clear();
}

void IniFile::setText(QStringView text)
{
    clear();
    // A leading U+FEFF byte-order mark is dropped so it does not end up in the first key or
    // section name.
    if (text.startsWith(QChar(0xFEFF))) {
        text = text.mid(1);
    }
    Section *current = nullptr;
    qsizetype start = 0;
    // The test is "<=" so that a last line with no line break after it is still read.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) {
            end = text.size();
        }
        QStringView line = text.mid(start, end - start);
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        // For "a=1\n" the loop reads "a=1", then starts at the end of the text, finds an empty
        // last line and stops, so a trailing line break adds no blank line and text() does not
        // grow by one line per round trip; empty text gives no lines at all.
        const bool lastLine = end >= text.size();
        start = end + 1;
        if (lastLine && line.isEmpty()) {
            break;
        }
        const QStringView trimmed = line.trimmed();
        // The name inside the brackets is trimmed, so "[ Main ]" names "Main". A repeated header
        // starts a second section of the same name that name lookups never reach. current is reset
        // after each append because appending can move the sections.
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            m_sections.append(Section { trimmed.mid(1, trimmed.size() - 2).trimmed().toString(), {} });
            current = &m_sections.last();
            continue;
        }
        Line entry;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Blank lines, ";" comments, lines without "=" and lines with nothing before "=" are kept
        // verbatim as comment lines. For a key line only the key is trimmed, so "a = b" gives key
        // "a" and value " b".
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || eq < 0 || line.left(eq).trimmed().isEmpty()) {
            entry.comment = true;
            entry.value = line.toString();
        } else {
            entry.key = line.left(eq).trimmed().toString();
            entry.value = line.mid(eq + 1).toString();
        }
        if (current) {
            current->lines.append(std::move(entry));
        } else {
            m_head.append(std::move(entry));
        }
    }
}

void IniFile::setBytes(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    setBytes(bytes, decoder);
}

void IniFile::setBytes(const QByteArray &bytes, QStringDecoder &decoder)
{
    const QString text = decoder.decode(bytes);
    setText(text);
}

// Comment lines come back from their raw text and key lines as key, "=", value with no blanks
// added, so a parsed "a = b" is written as "a= b"; headers use the trimmed name.
QString IniFile::text() const
{
    QString out;
    const auto writeLines = [&out](const QList<Line> &lines) {
        for (const Line &line : lines) {
            if (line.comment) {
                out += line.value;
            } else {
                out += line.key;
                out += QLatin1Char('=');
                out += line.value;
            }
            out += QLatin1Char('\n');
        }
    };
    writeLines(m_head);
    for (const Section &section : m_sections) {
        out += QLatin1Char('[') + section.name + QLatin1String("]\n");
        writeLines(section.lines);
    }
    return out;
}

// The name is stored and the content cleared before opening, so a failed load leaves an empty
// content bound to the new name that a later save() creates.
bool IniFile::load(const QString &fileName)
{
    m_fileName = fileName;
    clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    setBytes(file.readAll());
    return true;
}

// QSaveFile writes into a temporary file and commit() puts it in place; cancelWriting() after a
// short write discards the temporary file so the old file stays.
bool IniFile::save() const
{
    if (m_fileName.isEmpty()) {
        return false;
    }
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray bytes = text().toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

const IniFile::Section *IniFile::findSection(QStringView name) const
{
    for (const Section &section : m_sections) {
        if (sameName(section.name, name)) {
            return &section;
        }
    }
    return nullptr;
}

IniFile::Section *IniFile::findSection(QStringView name)
{
    // Non-const iteration detaches a shared copy before it is changed.
    for (Section &section : m_sections) {
        if (sameName(section.name, name)) {
            return &section;
        }
    }
    return nullptr;
}

// Comment lines are skipped, so their empty key never matches an empty key being looked up.
const IniFile::Line *IniFile::findKey(const Section &section, QStringView key)
{
    for (const Line &line : section.lines) {
        if (!line.comment && sameName(line.key, key)) {
            return &line;
        }
    }
    return nullptr;
}

QString IniFile::readString(QStringView section, QStringView key, const QString &defaultValue) const
{
    const Section *found = findSection(section);
    const Line *line = found ? findKey(*found, key) : nullptr;
    return line ? line->value : defaultValue;
}

// Surrounding blanks are trimmed, so " 42 " reads as 42. The "$" and "0x" forms parse the rest as
// unsigned hexadecimal and cast it, so "$FFFFFFFF" yields -1, while more than 32 bits of
// hexadecimal, or a decimal outside int range, gives the default.
int IniFile::readInteger(QStringView section, QStringView key, int defaultValue) const
{
    const QString text = readString(section, key).trimmed();
    if (text.isEmpty()) {
        return defaultValue;
    }
    bool ok = false;
    int value = 0;
    if (text.startsWith(QLatin1Char('$'))) {
        value = static_cast<int>(text.mid(1).toUInt(&ok, 16));
    } else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        value = static_cast<int>(text.mid(2).toUInt(&ok, 16));
    } else {
        value = text.toInt(&ok, 10);
    }
    return ok ? value : defaultValue;
}

// The default goes in as 1 or 0, so a missing or unparsable value maps back to it; "2" is true and
// "0x0" is false.
bool IniFile::readBool(QStringView section, QStringView key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// A missing section is appended at the end with the name spelled as given; an existing key keeps
// its own spelling and only its value is replaced.
void IniFile::writeString(QStringView section, QStringView key, const QString &value)
{
    Section *found = findSection(section);
    if (!found) {
        m_sections.append(Section { section.toString(), {} });
        found = &m_sections.last();
    }
    for (Line &line : found->lines) {
        if (!line.comment && sameName(line.key, key)) {
            line.value = singleLine(value);
            return;
        }
    }
    // New keys go after the section's last key, so trailing blank lines stay between sections.
    qsizetype at = found->lines.size();
    // With lines "a=1", ";x", "" the position found is 2: the blank line is stepped over, but a
    // non-blank comment stops the walk.
    while (at > 0 && found->lines.at(at - 1).comment && found->lines.at(at - 1).value.trimmed().isEmpty()) {
        --at;
    }
    found->lines.insert(at, Line { key.toString(), singleLine(value), false });
}

void IniFile::writeInteger(QStringView section, QStringView key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(QStringView section, QStringView key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::sectionExists(QStringView section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(QStringView section, QStringView key) const
{
    const Section *found = findSection(section);
    return found && findKey(*found, key);
}

// Each name is listed once, letter case aside, in order of first appearance and with the spelling
// of its first section.
QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section &section : m_sections) {
        const bool seen = std::any_of(
            names.cbegin(), names.cend(), [&section](const QString &name) { return sameName(name, section.name); });
        if (!seen) {
            names.append(section.name);
        }
    }
    return names;
}

// Built from sectionValues, so duplicate keys are already collapsed.
QStringList IniFile::keys(QStringView section) const
{
    QStringList names;
    for (const auto &pair : sectionValues(section)) {
        names.append(pair.first);
    }
    return names;
}

// Only the first matching section is read; keys in a later section of the same name are not
// listed.
QList<QPair<QString, QString>> IniFile::sectionValues(QStringView section) const
{
    QList<QPair<QString, QString>> values;
    const Section *found = findSection(section);
    if (!found) {
        return values;
    }
    for (const Line &line : found->lines) {
        if (line.comment) {
            continue;
        }
        const bool seen = std::any_of(values.cbegin(), values.cend(),
            [&line](const QPair<QString, QString> &pair) { return sameName(pair.first, line.key); });
        if (!seen) {
            values.append({ line.key, line.value });
        }
    }
    return values;
}

void IniFile::eraseSection(QStringView section)
{
    m_sections.removeIf([section](const Section &s) { return sameName(s.name, section); });
}

// Only the first matching line goes, so a later duplicate key of the section becomes the one that
// reads return.
void IniFile::deleteKey(QStringView section, QStringView key)
{
    Section *found = findSection(section);
    if (!found) {
        return;
    }
    for (qsizetype i = 0; i < found->lines.size(); ++i) {
        const Line &line = found->lines.at(i);
        if (!line.comment && sameName(line.key, key)) {
            found->lines.removeAt(i);
            return;
        }
    }
}

} // namespace vimbrel::registry
