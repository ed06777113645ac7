/*
 * Runs the Database menu's commands on the catalogue file: choosing the catalogue for the next
 * start through the selection window, copying it with the engine's backup on a worker thread, and
 * removing catalogue folders that are gone from disk. aBackupDatabaseExecute disables the backup
 * action and hands a QtConcurrent task to the watcher. The watcher's finished signal calls
 * BackupDone, which reads the result, enables the action again, emits BackupFinished and shows the
 * outcome. Only one backup runs at a time, and the destructor waits for a running one.
 */
#include "mainwindow/CatalogueCommands.h"

#include "catalogue/FixCatalogue.h"
#include "core/Helpers.h"
#include "core/Language.h"
#include "mainwindow/SelectBase.h"
#include "platform/db/Error.h"
#include "platform/db/Maintenance.h"
#include "platform/skin/MessageBox.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QtConcurrent>

namespace {

const LangTextTable kTexts {
    { kLangCaptions, 2310, QStringLiteral("Databases") },
    { kLangStrings, 600, QStringLiteral("New database will be used after the restart!") },
    { kLangStrings, 602, QStringLiteral("There are no errors in database!") },
    { kLangStrings, 603, QStringLiteral("Fixed %d errors.") },
    { kLangStrings, 3753,
        QStringLiteral("%d folders of the catalogue no longer exist on disk. Remove them with the records of their "
                       "pictures?") },
    { kLangStrings, 3754, QStringLiteral("The catalogue was backed up to %s.") },
    { kLangStrings, 3755, QStringLiteral("The catalogue could not be backed up: %s") },
    { kLangStrings, 3756, QStringLiteral("A catalogue cannot be backed up onto itself.") },
    { kLangStrings, 3757, QStringLiteral("The catalogue could not be fixed: %s") },
};

// Looks a message up in the string table, falling back to the English text when the language has
// none.
QString text(int id, const char *english)
{
    return GetLangText(kLangStrings, id, QString::fromUtf8(english));
}

} // namespace

TCatalogueCommands::TCatalogueCommands(
    QWidget *window, TfrmSelectBase *selectBase, QAction *selectNew, QAction *backup, QAction *fix, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_selectBase(selectBase)
    , m_backupAction(backup)
{
    // The default answer is a save dialog; tests replace AskBackupFile to pick a target without a
    // window.
    AskBackupFile = [this](const QString &proposed, const QString &filter) {
        return QFileDialog::getSaveFileName(m_window, QString(), proposed, filter);
    };
    // Without a selection window the command has nothing to show, so it stays disabled.
    selectNew->setEnabled(selectBase != nullptr);
    backup->setEnabled(true);
    fix->setEnabled(true);
    connect(selectNew, &QAction::triggered, this, &TCatalogueCommands::aSelectNewDatabaseExecute);
    connect(backup, &QAction::triggered, this, &TCatalogueCommands::aBackupDatabaseExecute);
    connect(fix, &QAction::triggered, this, &TCatalogueCommands::aFixDatabaseExecute);
    connect(&m_backup, &QFutureWatcher<vimbrel::db::BackupResult>::finished, this, &TCatalogueCommands::BackupDone);
}

TCatalogueCommands::~TCatalogueCommands()
{
    // The backup's files are the engine's until it ends.
    m_backup.waitForFinished();
}

void TCatalogueCommands::SetLogin(const QString &user, const QString &password)
{
    m_user = user;
    m_password = password;
}

void TCatalogueCommands::aSelectNewDatabaseExecute()
{
    if (!m_selectBase) {
        return;
    }
    m_selectBase->DatabaseInUse = DatabaseFile;
    // Nothing changes when the window is cancelled, returns no file or returns the catalogue
    // already in use.
    if (m_selectBase->exec() != QDialog::Accepted || m_selectBase->SelectedDatabase.isEmpty()
        || m_selectBase->SelectedDatabase == DatabaseFile) {
        return;
    }
    vimbrel::skin::showMessage(
        m_window, QMessageBox::Information, text(600, "New database will be used after the restart!"));
    // Only the stored name changes, after the user is told it takes effect at the next start.
    DatabaseFile = m_selectBase->SelectedDatabase;
}

QString TCatalogueCommands::ProposedBackupName(const QString &databaseFile)
{
    const QFileInfo info(databaseFile);
    const QString name = info.fileName();
    // Only the last dot of the file name counts, so for /data/v1.2/Base.fdb the split falls before
    // fdb, never inside the folder.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0) {
        return {};
    }
    const QString folder = databaseFile.left(databaseFile.size() - name.size());
    const QString base = name.left(dot);
    const QString ext = name.mid(dot);
    const bool isBackup = base.endsWith(QStringLiteral("_backup"), Qt::CaseInsensitive);
    // Traced: /data/Base.fdb gives folder /data/, base Base, ext .fdb and /data/Base_backup.fdb;
    // Base_backup.fdb gives Base_backup_2.fdb; Base_backup_2.fdb does not end in _backup and gives
    // Base_backup_2_backup.fdb.
    return folder + base + (isBackup ? QStringLiteral("_2") : QStringLiteral("_backup")) + ext;
}

void TCatalogueCommands::aBackupDatabaseExecute()
{
    // A second backup is refused while one runs; the action is also disabled then.
    if (m_backup.isRunning()) {
        return;
    }
    const QString proposed = ProposedBackupName(DatabaseFile);
    if (proposed.isEmpty()) {
        return;
    }
    const QString filter
        = FormatLangText(u"%s (*.fdb)", { GetLangText(kLangCaptions, 2310, QStringLiteral("Databases")) });
    const QString target = AskBackupFile(proposed, filter);
    if (target.isEmpty()) {
        return;
    }
    // Linux names differ by letter case; the same file is the same whatever the name that leads to it.
    const QFileInfo source(DatabaseFile);
    const QFileInfo chosen(target);
    // Absolute paths catch a target that does not exist yet; canonical paths, compared only when
    // the target exists, catch links and other names of the same file, since a missing file has an
    // empty canonical path.
    if (chosen.absoluteFilePath() == source.absoluteFilePath()
        || (chosen.exists() && chosen.canonicalFilePath() == source.canonicalFilePath())) {
        const QString message = text(3756, "A catalogue cannot be backed up onto itself.");
        vimbrel::skin::showMessage(m_window, QMessageBox::Warning, message);
        emit BackupFinished(false, message);
        return;
    }
    // Kept for the success message, which BackupDone builds after the worker ends.
    m_target = target;
    m_backupAction->setEnabled(false);
    // The task gets copies of these values, so the worker never reads members this object may
    // change meanwhile.
    const QString file = DatabaseFile;
    const QString user = m_user;
    const QString password = m_password;
    m_backup.setFuture(QtConcurrent::run(
        [file, target, user, password] { return vimbrel::db::backupDatabase(file, target, user, password); }));
}

void TCatalogueCommands::BackupDone()
{
    m_backupAction->setEnabled(true);
    const vimbrel::db::BackupResult result = m_backup.result();
    const QString message = result.ok
        ? FormatLangText(text(3754, "The catalogue was backed up to %s."), { QDir::toNativeSeparators(m_target) })
        : FormatLangText(text(3755, "The catalogue could not be backed up: %s"), { result.error });
    // The signal goes out before the message box, so listeners learn the outcome while the box is
    // still open.
    emit BackupFinished(result.ok, message);
    vimbrel::skin::showMessage(m_window, result.ok ? QMessageBox::Information : QMessageBox::Warning, message);
}

void TCatalogueCommands::aFixDatabaseExecute()
{
    try {
        // The disk is looked at with no catalogue lock held: a slow or hanging share never stops the workers.
        const std::vector<std::int32_t> missing
            = FindMissingFolders([](const QString &path) { return FolderStateOnDisk(path); });
        if (missing.empty()) {
            vimbrel::skin::showMessage(
                m_window, QMessageBox::Information, text(602, "There are no errors in database!"));
            return;
        }
        const QString question = FormatLangText(text(3753,
                                                    "%d folders of the catalogue no longer exist on disk. Remove "
                                                    "them with the records of their pictures?"),
            { QString::number(missing.size()) });
        // No is the default button, so pressing Enter keeps the folders.
        if (vimbrel::skin::showMessage(
                m_window, QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes) {
            return;
        }
        // FoldersRemoved carries the count the deletion reports and goes out before the summary,
        // so the views can read the folders again first.
        const int removed = DeleteCatalogFolders(missing);
        emit FoldersRemoved(removed);
        vimbrel::skin::showMessage(m_window, QMessageBox::Information,
            FormatLangText(text(603, "Fixed %d errors."), { QString::number(removed) }));
    } catch (const vimbrel::db::Error &error) {
        vimbrel::skin::showMessage(m_window, QMessageBox::Warning,
            FormatLangText(text(3757, "The catalogue could not be fixed: %s"), { QString::fromUtf8(error.what()) }));
    }
}
