/*
 * Copies the template catalogue to a target through QSaveFile, so the target is replaced only when
 * the whole copy is committed, then makes sure the user may read and write the copy. SameFile
 * compares two names by their canonical paths.
 */
#include "mainwindow/CatalogueFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vimbrel::mainwindow {

CatalogueCopyResult CopyCatalogueTemplate(const QString &templateFile, const QString &target)
{
    QFile source(templateFile);
    if (!source.open(QIODevice::ReadOnly)) {
        return { false, source.errorString() + QStringLiteral(": ") + templateFile };
    }
    QSaveFile out(target);
    // A new QSaveFile takes the default permissions; over an existing file it would keep that file's.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) {
        return { false, out.errorString() };
    }
    // Copies in 64 KiB chunks; a read error or a short write cancels the temporary file and leaves
    // any existing target untouched.
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0) {
            out.cancelWriting();
            return { false, source.errorString() };
        }
        if (n == 0) {
            break;
        }
        if (out.write(buffer, n) != n) {
            const QString error = out.errorString();
            out.cancelWriting();
            return { false, error };
        }
    }
    if (!out.commit()) {
        return { false, out.errorString() };
    }
    // The embedded engine opens the file for writing: make sure the user may.
    QFile copy(target);
    const auto wanted = copy.permissions() | QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    // Permissions are set only when a wanted bit is missing; the bits the copy already has are
    // kept.
    if (copy.permissions() != wanted && !copy.setPermissions(wanted)) {
        return { false, copy.errorString() };
    }
    return { true, {} };
}

bool SameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    // A missing file has an empty canonical path, so two missing names never count as the same
    // file.
    return !ca.isEmpty() && ca == cb;
}

} // namespace vimbrel::mainwindow
