/*
 * Holds a mimeapps.list as raw lines plus whether the file ended with a line break, so bytes()
 * gives back what setBytes() got. find() locates the first [Default Applications] group, its last
 * key line and the MIME type's line. The readers and setDefaultApplication work from those indexes
 * and edit a single line. load() and save() move the bytes between the file and the list.
 */
#include "platform/shell/MimeAppsList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace vimbrel::shell {

namespace {

const QByteArray kDefaultGroup = QByteArrayLiteral("[Default Applications]");

bool isGroupHeader(const QByteArray &line)
{
    // A header is any line whose first non-blank character is "[", whichever group it names.
    return line.trimmed().startsWith('[');
}

// The key of a "key=value" line, blanks around it removed; empty for comments, blank lines and groups.
QByteArray keyOf(const QByteArray &line)
{
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith('#') || trimmed.startsWith('[')) {
        return {};
    }
    const qsizetype equals = line.indexOf('=');
    return equals < 0 ? QByteArray() : line.left(equals).trimmed();
}

} // namespace

MimeAppsList::MimeAppsList(const QString &fileName)
    : m_fileName(fileName)
{
}

QString MimeAppsList::userFileName()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("mimeapps.list"));
}

bool MimeAppsList::load()
{
    QFile file(m_fileName);
    if (!file.exists()) {
        setBytes({});
        return true;
    }
    // An unreadable file also leaves no lines behind, and load() reports false.
    if (!file.open(QIODevice::ReadOnly)) {
        setBytes({});
        return false;
    }
    setBytes(file.readAll());
    return true;
}

bool MimeAppsList::save() const
{
    QFileInfo info(m_fileName);
    // An existing symbolic link is resolved so the replacing rename lands on its target instead of
    // the link. A dangling link fails exists(), so the path itself is written.
    const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : m_fileName;
    // The folder is made first because QSaveFile creates its temporary file beside the target.
    QDir().mkpath(QFileInfo(target).path());
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(bytes());
    return file.commit();
}

void MimeAppsList::setBytes(const QByteArray &bytes)
{
    // "a\nb\n" splits into "a", "b" and an empty piece that is removed, and endsWithNewline is
    // true. "a\nb" keeps both pieces and endsWithNewline is false.
    m_lines = bytes.split('\n');
    m_endsWithNewline = bytes.isEmpty() || bytes.endsWith('\n');
    // split() leaves an empty piece after the final line break.
    if (bytes.isEmpty() || bytes.endsWith('\n')) {
        m_lines.removeLast();
    }
}

QByteArray MimeAppsList::bytes() const
{
    QByteArray bytes = m_lines.join('\n');
    // An empty list gives empty bytes, with no line break.
    if (!m_lines.isEmpty() && m_endsWithNewline) {
        bytes.append('\n');
    }
    return bytes;
}

MimeAppsList::Found MimeAppsList::find(QStringView mimeType) const
{
    Found found;
    const QByteArray wanted = mimeType.toUtf8().toLower();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QByteArray &line = m_lines[i];
        if (isGroupHeader(line)) {
            // A repeated group is not valid; the first one counts.
            if (found.group >= 0) {
                // The search stops at the group after the found one, so keys from later groups
                // never match.
                break;
            }
            if (line.trimmed() == kDefaultGroup) {
                found.group = i;
                // lastEntry starts at the header, so a group with no keys gets a new line directly
                // under it.
                found.lastEntry = i;
            }
            continue;
        }
        if (found.group < 0) {
            continue;
        }
        const QByteArray key = keyOf(line);
        if (key.isEmpty()) {
            continue;
        }
        found.lastEntry = i;
        // Only the first matching key counts. Later duplicates stay as they are, though they still
        // move lastEntry.
        if (found.entry < 0 && key.toLower() == wanted) {
            found.entry = i;
        }
    }
    return found;
}

QString MimeAppsList::defaultApplication(QStringView mimeType) const
{
    const Found found = find(mimeType);
    if (found.entry < 0) {
        return {};
    }
    const QByteArray &line = m_lines[found.entry];
    // The value is everything after the first "=", trimmed, so the trailing "\r" of a CRLF file is
    // dropped too.
    return QString::fromUtf8(line.mid(line.indexOf('=') + 1).trimmed());
}

QString MimeAppsList::firstDefaultApplication(QStringView mimeType) const
{
    // "a.desktop;b.desktop;" gives "a.desktop".
    return defaultApplication(mimeType).section(QLatin1Char(';'), 0, 0).trimmed();
}

void MimeAppsList::setDefaultApplication(QStringView mimeType, const QString &value)
{
    const Found found = find(mimeType);
    if (value.isEmpty()) {
        if (found.entry >= 0) {
            // Only the first matching line is removed.
            m_lines.removeAt(found.entry);
        }
        return;
    }
    if (found.entry >= 0) {
        QByteArray &line = m_lines[found.entry];
        const bool crlf = line.endsWith('\r');
        // The key is kept exactly as written, including its case and any blanks before "=". For
        // example, "Text/Plain = x.desktop;\r" set to "y.desktop;" becomes "Text/Plain
        // =y.desktop;\r".
        line = line.left(line.indexOf('=') + 1) + value.toUtf8();
        if (crlf) {
            line.append('\r');
        }
        return;
    }
    const QByteArray line = mimeType.toUtf8() + '=' + value.toUtf8();
    if (found.group >= 0) {
        // The new entry goes right after the group's last key line, ahead of any comments or blank
        // lines that follow it.
        m_lines.insert(found.lastEntry + 1, line);
        return;
    }
    // A file without a final line break gets one before the new group.
    m_endsWithNewline = true;
    // A blank line separates the new group from the text before it, unless the last line is
    // already blank.
    if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty()) {
        m_lines.append(QByteArray());
    }
    m_lines.append(kDefaultGroup);
    m_lines.append(line);
}

} // namespace vimbrel::shell
