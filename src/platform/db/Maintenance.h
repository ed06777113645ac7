#pragma once

#include <QString>

namespace vimbrel::db {

// What a look at a database file's own structure finds, before any engine opens it.
struct FileCheck {
    enum State {
        Ok,
        Missing,
        Unreadable, // detail: the system's reason
        NotADatabase, // no Firebird header: empty, foreign or overwritten
        CutShort, // pages the file's own page inventory counts as used lie beyond its end
    };
    State state = Ok;
    qint64 size = 0; // bytes on disk
    qint64 expectedSize = 0; // CutShort: at least this many bytes
    QString detail;
};

// Reads the header page and the first page inventory page. Any thread; never writes.
FileCheck checkDatabaseFile(const QString &path);

// Firebird's full validation of a database file that no attachment of this process holds, through the Services
// API in-process, reading only (nothing is fixed).
struct ValidationResult {
    bool damaged = false;
    QString summary; // the engine's summary of what it found; empty when nothing was found
};
// Throws Error when validation cannot run at all (the file cannot be opened).
ValidationResult validateDatabase(const QString &path, const QString &user, const QString &password);

// Rebuilds a database by Firebird's backup and restore into a new file beside it. The new file replaces the old one
// only when the restore completed and the new file opens and validates clean; the old file is kept aside as
// `keptAs`. On failure the old file stays where it was, untouched, and `error` says why. The file must not be
// attached by anyone.
struct RebuildResult {
    bool ok = false;
    QString keptAs;
    QString error;
};
RebuildResult rebuildDatabase(const QString &path, const QString &user, const QString &password);

// Copies a database, attached or not, through Firebird's own backup and restore (the Services API in-process): a
// backup file and a restored database are made in the target's folder, and the restored one replaces the target
// in one step once it is complete. A failure leaves any existing target whole; `error` says why. Refuses a target
// that is the source itself. Any thread; an attachment of this process may keep working meanwhile.
struct BackupResult {
    bool ok = false;
    QString error;
};
BackupResult backupDatabase(const QString &source, const QString &target, const QString &user, const QString &password);

} // namespace vimbrel::db
