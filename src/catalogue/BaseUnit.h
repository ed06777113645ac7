#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"

#include <QObject>
#include <QString>

// Thrown by the data module when the file is a Firebird database but not a catalogue; nothing in it was changed.
class NotACatalogueError : public vimbrel::db::Error {
public:
    using vimbrel::db::Error::Error;
};

// The catalogue data module: the one connection and the two shared queries through which every statement runs.
// Created once in the main thread; every use of its queries, by any thread, holds DatabaseLock.
class TdmDark : public QObject {
    Q_OBJECT
public:
    // Connects to the catalogue file and brings its schema up to date (DataModuleCreate); throws
    // NotACatalogueError for a database without the catalogue's tables, vimbrel::db::Error with Firebird's message
    // when connecting or upgrading fails. Becomes dmDark. While it is open, the file's unclean-exit marker exists.
    explicit TdmDark(const QString &databaseFile, const QString &user = QStringLiteral("SYSDBA"),
        const QString &password = QStringLiteral("masterkey"), QObject *parent = nullptr);
    ~TdmDark() override;

    // Connect and upgrade. Each missing generator, table, key, trigger, column and lookup index is added on its own
    // and committed at once, so a run stopped half-way is completed by the next one; index statistics are then
    // recomputed when the catalogue has outgrown them. Runs before other threads exist.
    void DataModuleCreate();

    // The marker beside a catalogue that says it was open; a clean close removes it, so a marker found before
    // opening means the last session ended without closing (a crash, a kill).
    static QString UncleanExitMarker(const QString &databaseFile);

    vimbrel::db::Connection zCon;
    vimbrel::db::Query zMyQuery;
    vimbrel::db::Query zMyQueryAdd;

private:
    bool exists(const char *sql, const QString &name, const QString &field = QString());
    void run(const QStringList &lines);
};

// The data module of the process; null before it is created and after it is gone.
extern TdmDark *dmDark;
