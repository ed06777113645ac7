/*
 * Implements the main window's rename, delete, copy and move commands over the shown file list.
 * The constructor creates four QActions and connects them, along with the views' rename and delete
 * requests, to aFileRenameExecute, DeleteFiles and CopyMoveToFolder. Each command first settles
 * pending rows and reads the selection from TBrowseViews. It then asks through TFileOpsPrompts or
 * a message box and changes the disk under the thumbnail cache's lock. Only after that does it
 * update the catalogue rows, the cache, the shown and source lists and the grid, and emit a
 * signal. Failures of one kind are gathered and reported once through ErrorOccurred.
 */
#include "mainwindow/FileOperations.h"

#include "catalogue/BaseFunc.h"
#include "catalogue/ThumbCache.h"
#include "catalogue/workers/Thumbnails.h"
#include "core/Helpers.h"
#include "core/Language.h"
#include "mainwindow/Confirm.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/browse/FolderSource.h"
#include "mainwindow/browse/SaveChangedRecords.h"
#include "platform/imaging/views/ThumbnailGrid.h"
#include "platform/shell/Trash.h"
#include "platform/skin/MessageBox.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QRadioButton>
#include <QCheckBox>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

namespace {

const LangTextTable kTexts {
    { kLangCaptions, 12, QStringLiteral("Delete File(s)") },
    { kLangCaptions, 13, QStringLiteral("Rename File") },
    { kLangCaptions, 141, QStringLiteral("Copy to Folder...") },
    { kLangCaptions, 142, QStringLiteral("Move to Folder...") },
    { kLangCaptions, 598, QStringLiteral("Remove selected files(s) from disk") },
    { kLangCaptions, 599, QStringLiteral("Remove selected file(s) from album only") },
    { kLangCaptions, 600, QStringLiteral("Remove selected file(s) from search results only") },
    { kLangHints, 12, QStringLiteral("Delete selected images") },
    { kLangHints, 13, QStringLiteral("Rename current image") },
    { kLangHints, 51, QStringLiteral("Copy selected images to specified folder") },
    { kLangHints, 52, QStringLiteral("Move selected images to specified folder") },
    { kLangStrings, 11, QStringLiteral("Enter a new file's name:") },
    { kLangStrings, 193, QStringLiteral("File %s already exists! Please, enter an another name.") },
    { kLangStrings, 195, QStringLiteral("Do you really want to delete selected %d images?") },
    { kLangStrings, 3800,
        QStringLiteral("The name \"%s\" cannot be used: a file name must not be empty, \"..\" or hold a \"/\".") },
    { kLangStrings, 3801, QStringLiteral("%s could not be renamed: %s") },
    { kLangStrings, 3802,
        QStringLiteral("%d file(s) could not be moved to the trash. The first error: %s. Delete them permanently?") },
    { kLangStrings, 3803, QStringLiteral("%d file(s) could not be deleted. The first error: %s") },
    { kLangStrings, 3804, QStringLiteral("The catalogue could not follow %d file(s). The first error: %s") },
};

// GetLangText gets the English text along with the key, so each call site carries its own fallback
// wording.
QString text(int section, int id, const char *english)
{
    return GetLangText(section, id, QString::fromUtf8(english));
}

// Each "%s" of a message takes the next text.
QString formatTexts(QString message, const QStringList &texts)
{
    // from moves past each inserted text, so a "%s" inside a substituted path is never replaced.
    // For example, with "%s could not be renamed: %s" and { "/a/%s.jpg", "EIO" }, the first
    // replacement sets from to 9 and the search then finds the later "%s". Extra texts are
    // ignored, and extra "%s" stay as they are.
    qsizetype from = 0;
    for (const QString &t : texts) {
        const qsizetype at = message.indexOf(QStringLiteral("%s"), from);
        if (at < 0) {
            break;
        }
        message.replace(at, 2, t);
        from = at + t.size();
    }
    return message;
}

// "%d" and "%s" of a message.
QString format(QString message, int count, const QString &detail)
{
    // Every "%d" and every "%s" is replaced, not just the first. "%d" goes first, so a "%d" inside
    // detail is left alone. Callers whose message has no "%d" pass 0 as the count.
    message.replace(QStringLiteral("%d"), QString::number(count));
    return message.replace(QStringLiteral("%s"), detail);
}

// The real questions: the input box and the deletion window.
class TFileOpsDialogs : public TFileOpsPrompts {
public:
    explicit TFileOpsDialogs(QWidget *parent)
        : m_parent(parent)
    {
    }

    bool AskFileName(const QString &prompt, QString &name) override
    {
        bool ok = false;
        // name is the initial text of the box and is overwritten only when the user accepts, so a
        // cancel leaves the caller's proposal untouched.
        const QString answer = QInputDialog::getText(
            m_parent, QString::fromLatin1(vimbrel::skin::kMessageCaption), prompt, QLineEdit::Normal, name, &ok);
        if (ok) {
            name = answer;
        }
        return ok;
    }

    bool AskDeleteChoice(const QString &onlyText, const QString &diskText, int &answer, bool &dontAsk) override
    {
        // A fresh window is built for each question, so nothing chosen in an earlier one carries
        // over.
        TfrmConfirm window(m_parent);
        window.rbDelOnly->setText(onlyText);
        window.rbDelDisk->setText(diskText);
        (answer == kDeleteFromDisk ? window.rbDelDisk : window.rbDelOnly)->setChecked(true);
        // The checkbox always starts cleared: "don't ask" must be chosen again each time the
        // window appears.
        window.cbDontAsk->setChecked(false);
        // On rejection, answer and dontAsk keep their incoming values, and the caller treats false
        // as a cancel.
        if (window.exec() != QDialog::Accepted) {
            return false;
        }
        // Anything other than the disk button counts as the place-only answer, so answer always
        // leaves as one of the two constants.
        answer = window.rbDelDisk->isChecked() ? kDeleteFromDisk : kDeleteFromPlace;
        dontAsk = window.cbDontAsk->isChecked();
        return true;
    }

private:
    // Not owned. It parents both the input box and the confirmation window.
    QWidget *m_parent;
};

// A file name the user may give: not empty, no folder separator, not a name of the folder itself or its parent.
bool isAcceptableName(const QString &name)
{
    // A NUL character is refused as well, because the path is later handed to the C library as an
    // encoded string that would end at it.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QStringLiteral(".")
        && name != QStringLiteral("..") && !name.contains(QChar(0));
}

bool pathExists(const QString &path)
{
    // lstat does not follow links, so a dangling symbolic link at the target path also counts as
    // taken.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

int AskDeleteChoice(
    TFileOpsPrompts &prompts, std::uint8_t &stored, int &lastAnswer, const QString &onlyText, const QString &diskText)
{
    // A stored 1 or 2 is returned without asking. Any other stored value, such as 0, means the
    // window is shown.
    if (stored == kDeleteFromPlace || stored == kDeleteFromDisk) {
        return stored;
    }
    // The place's previous answer preselects the radio button.
    int answer = lastAnswer;
    bool dontAsk = false;
    const QString disk = diskText.isEmpty() ? text(kLangCaptions, 598, "Remove selected files(s) from disk") : diskText;
    if (!prompts.AskDeleteChoice(onlyText, disk, answer, dontAsk)) {
        // 0 matches neither kDeleteFromPlace nor kDeleteFromDisk, so the caller does nothing.
        return 0;
    }
    // The last answer is kept even without "don't ask", so the next window preselects it.
    lastAnswer = answer;
    if (dontAsk) {
        stored = std::uint8_t(answer);
    }
    return answer;
}

// m_prompts starts with the real dialogs, while m_copyRunner starts empty until SetCopyRunner is
// called.
TFileOperations::TFileOperations(
    TBrowsing &browsing, vimbrel::mainwindow::MainSettings &settings, QWidget *dialogParent, QObject *parent)
    : QObject(parent)
    , m_browsing(browsing)
    , m_settings(settings)
    , m_dialogParent(dialogParent)
    , m_prompts(std::make_unique<TFileOpsDialogs>(dialogParent))
{
    // Each action is parented to this object, which owns and destroys it, and gets an object name
    // by which it can be found.
    const auto make = [this](const char *name) {
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    aFileRename = make("aFileRename");
    aFileDelete = make("aFileDelete");
    aCopyToFolder = make("aCopyToFolder");
    aMoveToFolder = make("aMoveToFolder");
    aFileRename->setShortcut(QKeySequence(Qt::Key_F2));
    aFileDelete->setShortcut(QKeySequence(QKeySequence::Delete));
    // The keys belong to the views: the list and the grid hand them over, text boxes keep their own.
    aFileRename->setShortcutContext(Qt::WidgetShortcut);
    aFileDelete->setShortcutContext(Qt::WidgetShortcut);
    connect(aFileRename, &QAction::triggered, this, &TFileOperations::aFileRenameExecute);
    connect(aFileDelete, &QAction::triggered, this, &TFileOperations::DeleteFiles);
    connect(aCopyToFolder, &QAction::triggered, this, [this] { CopyMoveToFolder(false); });
    connect(aMoveToFolder, &QAction::triggered, this, [this] { CopyMoveToFolder(true); });
    // The views' own rename and delete requests reach the same slots as the actions, so each
    // command has a single entry point.
    TBrowseViews &views = browsing.Views();
    connect(&views, &TBrowseViews::RenameRequested, this, &TFileOperations::aFileRenameExecute);
    connect(&views, &TBrowseViews::DeleteRequested, this, &TFileOperations::DeleteFiles);
    ApplyLanguage();
}

TFileOperations::~TFileOperations() = default;

void TFileOperations::SetPrompts(std::unique_ptr<TFileOpsPrompts> prompts)
{
    // The previous prompts object is destroyed here.
    m_prompts = std::move(prompts);
}

void TFileOperations::SetCopyRunner(std::unique_ptr<ICopyRunner> runner)
{
    m_copyRunner = std::move(runner);
}

void TFileOperations::ApplyLanguage()
{
    aFileDelete->setText(text(kLangCaptions, 12, "Delete File(s)"));
    aFileDelete->setToolTip(text(kLangHints, 12, "Delete selected images"));
    aFileRename->setText(text(kLangCaptions, 13, "Rename File"));
    aFileRename->setToolTip(text(kLangHints, 13, "Rename current image"));
    aCopyToFolder->setText(text(kLangCaptions, 141, "Copy to Folder..."));
    aCopyToFolder->setToolTip(text(kLangHints, 51, "Copy selected images to specified folder"));
    aMoveToFolder->setText(text(kLangCaptions, 142, "Move to Folder..."));
    aMoveToFolder->setToolTip(text(kLangHints, 52, "Move selected images to specified folder"));
}

// Nothing is shown for a count of zero. For example, count 3 and first "/x.jpg: Permission denied"
// give "3 file(s) could not be deleted. The first error: /x.jpg: Permission denied".
void TFileOperations::reportFailures(int textId, const char *english, int count, const QString &first)
{
    if (count > 0) {
        emit ErrorOccurred(format(text(kLangStrings, textId, english), count, first));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Rename

bool TFileOperations::RenameFile()
{
    TBrowsingState &state = m_browsing.State();
    // Rows still being written behind a shown list are settled first, so every record has its row.
    state.SettleRows();
    TBrowseViews &views = m_browsing.Views();
    // index refers to the shown list. No selection returns true, which ends the asking loop.
    const auto [found, index] = views.FirstSelectedFile();
    if (!found) {
        return true;
    }
    TImageFileInfo *record = state.ShownFiles().Objects(index);
    const QString oldPath = state.ShownFiles().Strings(index);
    // The suffix stays as it is on disk, letter case included; a name without one has none to keep.
    const QString suffix = GetUpperExt(record->FileName).isEmpty()
        ? QString()
        : record->FileName.mid(record->FileName.lastIndexOf(QLatin1Char('.')));
    QString answer = record->FileName.left(record->FileName.size() - suffix.size());
    if (!m_prompts->AskFileName(text(kLangStrings, 11, "Enter a new file's name:"), answer)) {
        // A cancel counts as done, so aFileRenameExecute stops asking.
        return true;
    }
    // While the prompt was open the list may have been read again or replaced: the file is looked up anew, and
    // one no longer shown is left as it is.
    const int shownIndex = state.ShownFiles().IndexOf(oldPath);
    if (shownIndex < 0) {
        return true;
    }
    return RenameShownFile(shownIndex, answer, suffix);
}

bool TFileOperations::RenameShownFile(int index, const QString &answer, const QString &suffix)
{
    TBrowsingState &state = m_browsing.State();
    TBrowseViews &views = m_browsing.Views();
    TImageFileInfo *record = state.ShownFiles().Objects(index);
    const QString oldPath = state.ShownFiles().Strings(index);
    // false makes aFileRenameExecute call RenameFile again, which proposes the file's current name
    // rather than the refused answer.
    if (!isAcceptableName(answer)) {
        vimbrel::skin::showMessage(m_dialogParent, QMessageBox::Warning,
            format(text(kLangStrings, 3800,
                       "The name \"%s\" cannot be used: a file name must not be empty, \"..\" or hold a \"/\"."),
                0, answer));
        return false;
    }
    const QString newName = answer + suffix;
    // An unchanged name leaves the disk, rows and lists alone.
    if (newName == record->FileName) {
        return true;
    }
    // FolderPath is joined directly with the name, so it ends in "/", as the move code also sets
    // it.
    const QString newPath = record->FolderPath + newName;
    // A taken name returns false as well, so the user is asked for another.
    if (pathExists(newPath)) {
        vimbrel::skin::showMessage(m_dialogParent, QMessageBox::Critical,
            format(text(kLangStrings, 193, "File %s already exists! Please, enter an another name."), 0, newName));
        return false;
    }

    // An ID of 0 means the file has no row yet. If EnsureFileRecord throws, the ID stays 0 and
    // only the disk and cache are renamed.
    if (record->ID == 0) {
        try {
            record->ID = EnsureFileRecord(record);
        } catch (const std::exception &) {
            // Without a row there is no row to rename; the next reading of the folder makes it.
        }
    }
    // The disk rename, the row rename and the cache rename all happen under CacheLock. Code taking
    // that lock therefore never finds the file renamed on disk while the cache still holds the old
    // path.
    TCash &cash = m_browsing.Thumbs().Cash();
    const auto renameFailed = [this, &oldPath](const QString &reason) {
        emit ErrorOccurred(formatTexts(text(kLangStrings, 3801, "%s could not be renamed: %s"), { oldPath, reason }));
    };
    {
        std::lock_guard lock(cash.CacheLock());
        // Never over a file that appeared since the check.
        if (const int error = vimbrel::shell::renameNoReplace(oldPath, newPath); error != 0) {
            renameFailed(QString::fromLocal8Bit(std::strerror(error)));
            // A disk failure returns true: it is reported, and the user is not asked again.
            return true;
        }
        // Only a record with a positive ID has a catalogue row to rename.
        if (record->ID > 0) {
            try {
                RenameFileRow(record->ID, newName);
            } catch (const std::exception &error) {
                // The catalogue must never name a file under a name it does not have: the file goes back.
                vimbrel::shell::renameNoReplace(newPath, oldPath);
                renameFailed(QString::fromUtf8(error.what()));
                return true;
            }
        }
        // The cache follows only once both the disk and the row have been renamed.
        cash.RenameFile(oldPath, newPath);
    }

    // Modified = 1 marks the record to be written back with its new name.
    record->FileName = newName;
    record->Modified = 1;
    // The shown list and the source list are separate lists, so each is given the new path. The
    // source list is looked up by path, since its index may differ.
    state.ShownFiles().SetPath(index, newPath);
    const int owned = state.SourceFiles().IndexOf(oldPath);
    if (owned >= 0) {
        state.SourceFiles().SetPath(owned, newPath);
    }
    if (const qsizetype gap = state.GapList().indexOf(oldPath); gap >= 0) {
        state.GapList()[gap] = newPath;
    }
    // The grid is told only once it has been filled, and it is addressed by the shown index.
    if (state.GridFilled()) {
        views.Grid()->renameFile(index, newPath);
    }
    views.RefreshRecord(index);
    // Other holders of file names follow this signal.
    emit FileRenamed(oldPath, newPath);
    return true;
}

void TFileOperations::aFileRenameExecute()
{
    // Each round re-reads the selection and asks afresh. Only RenameFile returning true ends the
    // loop.
    while (!RenameFile()) {}
}

// ---------------------------------------------------------------------------------------------------------------
// Delete

bool TFileOperations::DeleteToRecycleBin(const QString &path, bool useRecycleBin, QString *error)
{
    if (useRecycleBin) {
        const vimbrel::shell::TrashOutcome outcome = vimbrel::shell::moveToTrash(path);
        if (!outcome.Ok && error) {
            *error = outcome.Error;
        }
        return outcome.Ok;
    }
    // Without the trash the file is unlinked directly. errno is read right after the failure,
    // before anything else can change it.
    if (::unlink(QFile::encodeName(path).constData()) == 0) {
        return true;
    }
    if (error) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
    }
    return false;
}

TFileOperations::Outcome TFileOperations::deleteOne(
    const TDelEntry &entry, bool useRecycleBin, QString &error, QString &rowError)
{
    TCash &cash = m_browsing.Thumbs().Cash();
    {
        // The deletion from disk and the forgetting of the cached thumbnail happen under one lock,
        // so the cache never holds a file that is gone.
        std::lock_guard lock(cash.CacheLock());
        if (!DeleteToRecycleBin(entry.Path, useRecycleBin, &error)) {
            // A trash refusal is kept apart from an unlink failure so the caller can offer
            // permanent deletion. An unlink failure is final.
            return useRecycleBin ? Outcome::TrashRefused : Outcome::Failed;
        }
        cash.ForgetFile(entry.Path);
    }
    // The record of a deleted file is never written back.
    const int index = m_browsing.State().SourceFiles().IndexOf(entry.Path);
    if (index >= 0) {
        TImageFileInfo *record = m_browsing.State().SourceFiles().Objects(index);
        record->Modified = 0;
        record->PeopleModified = 0;
    }
    // The rows go only after the disk succeeded. A row error is passed back, but the outcome stays
    // Deleted because the file is already gone.
    try {
        DeleteFileRows(entry.Info.ID, entry.Info.FileName, entry.Info.CatalogID);
    } catch (const std::exception &failure) {
        // The file is gone: the next reading of its folder drops the row that stayed.
        rowError = entry.Path + QStringLiteral(": ") + QString::fromUtf8(failure.what());
    }
    return Outcome::Deleted;
}

QStringList TFileOperations::DeleteFromDatabase(const TDelList &list, bool useRecycleBin)
{
    QStringList deleted;
    TDelList refused;
    QString firstRefusal;
    int failed = 0;
    QString firstFailure;
    int rowFailures = 0;
    QString firstRowFailure;
    // The same lambda serves both passes. The second pass sends false, so a refused entry then
    // ends as Deleted or Failed and is never refused again.
    const auto run = [&](const TDelEntry &entry, bool toTrash) {
        QString error;
        QString rowError;
        switch (deleteOne(entry, toTrash, error, rowError)) {
        case Outcome::Deleted:
            deleted.append(entry.Path);
            // The post-increment test is true only for the first failure, so just its text is kept
            // while every failure is counted.
            if (!rowError.isEmpty() && rowFailures++ == 0) {
                firstRowFailure = rowError;
            }
            break;
        case Outcome::TrashRefused:
            // Refusals are counted by the size of refused, and only the first error text is kept.
            refused.append(entry);
            if (firstRefusal.isEmpty()) {
                firstRefusal = entry.Path + QStringLiteral(": ") + error;
            }
            break;
        case Outcome::Failed:
            if (failed++ == 0) {
                firstFailure = entry.Path + QStringLiteral(": ") + error;
            }
            break;
        }
    };
    for (const TDelEntry &entry : list) {
        run(entry, useRecycleBin);
    }
    // A file the trash will not take stays, with its row, unless the user has it deleted for good.
    if (!refused.isEmpty()) {
        // For example, with five entries of which two are refused by the trash, the question names
        // 2 and the first refusal. The default button is No.
        const QString question = format(text(kLangStrings, 3802,
                                            "%d file(s) could not be moved to the trash. The first error: "
                                            "%s. Delete them permanently?"),
            int(refused.size()), firstRefusal);
        if (vimbrel::skin::showMessage(
                m_dialogParent, QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes) {
            // If the user answers No, the refused files stay on disk with their rows and are not
            // reported as failures.
            for (const TDelEntry &entry : refused) {
                run(entry, false);
            }
        }
    }
    reportFailures(3803, "%d file(s) could not be deleted. The first error: %s", failed, firstFailure);
    reportFailures(
        3804, "The catalogue could not follow %d file(s). The first error: %s", rowFailures, firstRowFailure);
    // The signal carries only the paths actually deleted, across both passes.
    if (!deleted.isEmpty()) {
        emit FilesDeleted(deleted);
    }
    return deleted;
}

void TFileOperations::RemoveFromView(const QStringList &paths)
{
    TBrowsingState &state = m_browsing.State();
    TBrowseViews &views = m_browsing.Views();
    QStringList names;
    QList<int> indexes;
    for (const QString &path : paths) {
        // Paths not in the shown list, such as ones the filter hides, are skipped for the views.
        // names and indexes stay paired by position.
        const int index = state.ShownFiles().IndexOf(path);
        if (index >= 0) {
            names.append(path);
            indexes.append(index);
        }
    }
    if (!names.isEmpty()) {
        // The 3D view takes paths, while the thumbnail views take shown indexes.
        if (views.Is3DShown()) {
            views.RemoveFromView3D(names);
        } else {
            views.RemoveFromThumbs(indexes);
        }
    }
    // Files of the source that the filter hides leave it too.
    state.RemoveFiles(paths, false);
}

void TFileOperations::DeleteFiles()
{
    TBrowsingState &state = m_browsing.State();
    state.SettleRows();
    // The selection is a list of shown-list indexes, read only after the rows are settled.
    const QList<int> selected = m_browsing.Views().SelectedFiles();
    if (selected.isEmpty()) {
        return;
    }
    TDelList list;
    QStringList paths;
    for (int index : selected) {
        const TImageFileInfo *record = state.ShownFiles().Objects(index);
        // Path, row ID, name and folder ID are copied now, because the question below may run
        // while the list changes.
        list.append({ state.ShownFiles().Strings(index), { record->ID, record->FileName, record->CatalogID } });
        paths.append(state.ShownFiles().Strings(index));
    }
    const std::uint8_t kind = state.SourceKind();
    // A folder or timeline source shows real files, so deletion always goes to the disk, after the
    // optional confirmation.
    if (kind == TBrowsingState::SourceFolder || kind == TBrowsingState::SourceTimeline) {
        if (m_settings.ConfirmDelete
            && vimbrel::skin::showMessage(m_dialogParent, QMessageBox::Question,
                   format(text(kLangStrings, 195, "Do you really want to delete selected %d images?"), int(list.size()),
                       QString()),
                   QMessageBox::Yes | QMessageBox::No)
                != QMessageBox::Yes) {
            return;
        }
        // Only the paths actually deleted leave the views. Files that failed or were refused stay
        // shown.
        RemoveFromView(DeleteFromDatabase(list, m_settings.UseRecycleBin));
        return;
    }
    // Every source other than a folder, timeline or album is treated as search results. The album
    // and the search results each have their own stored choice, last answer and trash setting.
    const bool album = kind == TBrowsingState::SourceAlbum;
    const int answer = album ? AskDeleteChoice(*m_prompts, m_settings.CategoryDel, m_lastAlbumAnswer,
                           text(kLangCaptions, 599, "Remove selected file(s) from album only"))
                             : AskDeleteChoice(*m_prompts, m_settings.SearchDel, m_lastSearchAnswer,
                                 text(kLangCaptions, 600, "Remove selected file(s) from search results only"));
    if (answer == kDeleteFromPlace) {
        // Removing from the album clears the record's CategoryID and marks it modified. Removing
        // from search results changes no record.
        if (album) {
            // Looked up by path: the list may have been read again or replaced while the question was open.
            for (const QString &path : paths) {
                const int index = state.ShownFiles().IndexOf(path);
                if (index < 0) {
                    continue;
                }
                TImageFileInfo *record = state.ShownFiles().Objects(index);
                record->CategoryID = 0;
                record->Modified = 1;
            }
        }
        // Leaving the list writes the records back: the album is left at once.
        RemoveFromView(paths);
    } else if (answer == kDeleteFromDisk) {
        // An answer of 0 (cancel) matches neither branch, so nothing happens.
        RemoveFromView(
            DeleteFromDatabase(list, album ? m_settings.CategoryUseRecycleBin : m_settings.SearchUseRecycleBin));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Copy and move

void TFileOperations::RereadCurrentFolder()
{
    TBrowsingState &state = m_browsing.State();
    // Only a folder source with a folder set is read again.
    if (state.SourceKind() != TBrowsingState::SourceFolder || state.CurrentFolder().isEmpty()) {
        return;
    }
    const int current = m_browsing.Views().CurrentIndex;
    const TImageFileList &shown = state.ShownFiles();
    // The current file is remembered by name, because the indexes change after rereading. An
    // out-of-range current index gives an empty name.
    const QString currentName = current >= 0 && current < shown.Count() ? shown.Objects(current)->FileName : QString();
    const QString folder = state.CurrentFolder();
    m_browsing.Folders().OpenFolder(folder, currentName, QFileInfo(folder).isDir());
}

void TFileOperations::FilesMoved(const TCopyResult &result, const QString &destFolder)
{
    m_browsing.State().SettleRows();
    // A result holding only copies returns before the catalogue is touched.
    bool anyMove = false;
    for (const TCopyEntry &entry : result.Done) {
        anyMove = anyMove || entry.Item.IsMove;
    }
    if (!anyMove) {
        return;
    }
    std::int32_t destId = 0;
    try {
        // If the destination's ID cannot be found, the error is reported with the count of all
        // done entries. No row, cache entry or record follows in that case.
        destId = GetCatalogID(destFolder);
    } catch (const std::exception &error) {
        emit ErrorOccurred(
            format(text(kLangStrings, 3804, "The catalogue could not follow %d file(s). The first error: %s"),
                int(result.Done.size()), QString::fromUtf8(error.what())));
        return;
    }
    TBrowsingState &state = m_browsing.State();
    TBrowseViews &views = m_browsing.Views();
    TCash &cash = m_browsing.Thumbs().Cash();
    const bool folderSource = state.SourceKind() == TBrowsingState::SourceFolder;
    int failures = 0;
    QString firstFailure;
    TSaveReport report;
    // Done and DestList are paired by position, and the loop stops at the shorter of the two.
    for (qsizetype i = 0; i < result.Done.size() && i < result.DestList.size(); ++i) {
        const TCopyEntry &entry = result.Done[i];
        if (!entry.Item.IsMove) {
            continue;
        }
        const QString &source = entry.Path;
        const QString &destination = result.DestList[i];
        const QFileInfo from(source);
        const QString newName = QFileInfo(destination).fileName();
        try {
            // FolderID comes from the copy item (the record's CatalogID). Only when it is not
            // positive is the source folder looked up by path.
            const std::int32_t fromId
                = entry.Item.FolderID > 0 ? entry.Item.FolderID : GetCatalogID(from.absolutePath());
            MoveFileRow(from.fileName(), fromId, newName, destId);
        } catch (const std::exception &error) {
            if (failures++ == 0) {
                firstFailure = source + QStringLiteral(": ") + QString::fromUtf8(error.what());
            }
        }
        cash.RenameFile(source, destination);
        const int owned = state.SourceFiles().IndexOf(source);
        if (owned >= 0) {
            TImageFileInfo *record = state.SourceFiles().Objects(owned);
            record->CatalogID = destId;
            record->FileName = newName;
            record->TypeName = GetUpperExt(newName);
            record->Modified = 1;
            // Write-back failures are gathered into the report and reported once after the loop.
            WriteBackRecord(record, destination, report);
            // The folder source reads its folder again; elsewhere the record goes on showing the moved file.
            if (!folderSource) {
                // The folder path is stored with a trailing "/", so FolderPath + FileName gives
                // the full path, as in the rename code.
                record->FolderPath = QFileInfo(destination).absolutePath() + QLatin1Char('/');
                state.SourceFiles().SetPath(owned, destination);
                const int shown = state.ShownFiles().IndexOf(source);
                if (shown >= 0) {
                    state.ShownFiles().SetPath(shown, destination);
                    if (state.GridFilled()) {
                        views.Grid()->renameFile(shown, destination);
                    }
                    views.RefreshRecord(shown);
                }
            }
        }
        // The signal is emitted for each moved file, even when its row could not follow.
        emit FileMoved(source, destination, destId);
    }
    if (report.Failed > 0) {
        emit ErrorOccurred(SaveFailureText(report));
    }
    reportFailures(3804, "The catalogue could not follow %d file(s). The first error: %s", failures, firstFailure);
}

void TFileOperations::CopyMoveToFolder(bool move)
{
    TBrowsingState &state = m_browsing.State();
    state.SettleRows();
    const QList<int> selected = m_browsing.Views().SelectedFiles();
    if (selected.isEmpty() || !m_copyRunner) {
        return;
    }
    // No return lies between this call and the one at the end, so every path that reaches it also
    // sets the command idle again.
    state.SetCommandIdle(false);
    TCopyList list;
    for (int index : selected) {
        // The item carries the move flag and the record's folder ID, which FilesMoved reads back
        // as IsMove and FolderID.
        list.append({ state.ShownFiles().Strings(index), { move, state.ShownFiles().Objects(index)->CatalogID } });
    }
    QString destination;
    // The destination window may change the overwrite mode from its initial value.
    std::uint8_t mode = kOverwriteAsk;
    const bool folderSource = state.SourceKind() == TBrowsingState::SourceFolder;
    // Moving files of the folder source into the folder they already sit in is skipped without
    // running the copy engine.
    if (m_copyRunner->ChooseDestination(move, destination, mode)
        && !(move && folderSource && destination == state.CurrentFolder())) {
        const TCopyResult result = m_copyRunner->Run(list, destination, mode);
        if (move) {
            // Rows follow the moved files before the folder is read again.
            FilesMoved(result, destination);
        }
        // The folder source is read again when files left it (a move) or arrived in it (a copy
        // into the current folder).
        if (folderSource && (move || destination == state.CurrentFolder())) {
            RereadCurrentFolder();
        }
    }
    state.SetCommandIdle(true);
}
