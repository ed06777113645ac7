#pragma once

#include "platform/db/Maintenance.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QWidget;
class TfrmSelectBase;

// The "Database" menu's commands on the catalogue file: choosing the catalogue of the next start, a backup copy
// made by the engine's own backup, and removing the folders that no longer exist on disk. Questions and messages
// go through the program's message boxes. Main thread.
class TCatalogueCommands : public QObject {
    Q_OBJECT
public:
    // The commands are enabled and run by this object; window parents its questions. selectBase may be null (no
    // selection window: the command stays disabled).
    TCatalogueCommands(QWidget *window, TfrmSelectBase *selectBase, QAction *selectNew, QAction *backup, QAction *fix,
        QObject *parent = nullptr);
    ~TCatalogueCommands() override;

    // The catalogue's login for the engine's backup.
    void SetLogin(const QString &user, const QString &password);
    // Asks for the backup file with the proposed name and the filter; empty when cancelled. A file dialog unless
    // replaced (tests answer here).
    std::function<QString(const QString &proposed, const QString &filter)> AskBackupFile;

    // "Select new database...": the chosen catalogue is used from the next start on.
    void aSelectNewDatabaseExecute();
    // "Backup database...": asks for the target, then backs the catalogue up on a worker thread; BackupFinished
    // follows and the outcome is shown.
    void aBackupDatabaseExecute();
    // "Fix current database": finds the folders gone from disk, asks, and removes them with their files' rows.
    void aFixDatabaseExecute();

    // Base.fdb gives Base_backup.fdb, Base_backup.fdb gives Base_backup_2.fdb; the dot of the file name counts,
    // never one of a folder. Empty when the name has no dot.
    static QString ProposedBackupName(const QString &databaseFile);
    bool BackupRunning() const { return m_backup.isRunning(); }

signals:
    void BackupFinished(bool ok, const QString &message);
    // Folders were removed from the catalogue: what shows them may read them again.
    void FoldersRemoved(int count);

private:
    void BackupDone();

    QWidget *m_window;
    TfrmSelectBase *m_selectBase;
    QAction *m_backupAction;
    QString m_user = QStringLiteral("SYSDBA");
    QString m_password = QStringLiteral("masterkey");
    QString m_target;
    QFutureWatcher<vimbrel::db::BackupResult> m_backup;
};
