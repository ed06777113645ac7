#pragma once

#include "dialogs/CopyRunner.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QAction;
class QWidget;
class TBrowsing;

namespace vimbrel::mainwindow {
struct MainSettings;
}

// One file to delete: its FILES row id and, for a lookup by name, its name and folder id (-1 when not given).
struct TDelInfo {
    std::int32_t ID = -1;
    QString FileName;
    std::int32_t CatalogID = -1;
};
struct TDelEntry {
    QString Path; // full path
    TDelInfo Info;
};
using TDelList = QList<TDelEntry>;

// The answers of the deletion question: from the place shown only, or from disk.
inline constexpr int kDeleteFromPlace = 1;
inline constexpr int kDeleteFromDisk = 2;

// The questions the file commands ask; tests answer them in place of the user. Message boxes go through the skin's
// message boxes, which tests answer there.
class TFileOpsPrompts {
public:
    virtual ~TFileOpsPrompts() = default;
    // The rename box with its prompt and proposed name; false when cancelled.
    virtual bool AskFileName(const QString &prompt, QString &name) = 0;
    // The deletion window: onlyText names the place. answer comes in as the one to preselect and goes out as
    // kDeleteFromPlace or kDeleteFromDisk; false when cancelled.
    virtual bool AskDeleteChoice(const QString &onlyText, const QString &diskText, int &answer, bool &dontAsk) = 0;
};

// The file commands of the main window: renaming the current picture, deleting the selected ones (to the trash
// or for good, or only from the album or the search results), copying and moving them to a chosen folder, and
// keeping the shown lists, the thumbnail cache and the catalogue in step. The disk changes first; the catalogue
// follows only what succeeded. Whatever else names files (the ImageBoard, the clipboard, the search results, the
// 3D view) follows the signals. Main thread.
class TFileOperations : public QObject {
    Q_OBJECT
public:
    // browsing and settings outlive this object; dialogParent parents the questions.
    TFileOperations(TBrowsing &browsing, vimbrel::mainwindow::MainSettings &settings, QWidget *dialogParent,
        QObject *parent = nullptr);
    ~TFileOperations() override;

    // Tests answer the questions here; by default real dialogs ask.
    void SetPrompts(std::unique_ptr<TFileOpsPrompts> prompts);
    // The copy engine's windows; without them copy and move do nothing.
    void SetCopyRunner(std::unique_ptr<ICopyRunner> runner);
    ICopyRunner *CopyRunner() const { return m_copyRunner.get(); }
    TBrowsing &Browsing() const { return m_browsing; }
    vimbrel::mainwindow::MainSettings &Settings() const { return m_settings; }
    TFileOpsPrompts &Prompts() const { return *m_prompts; }
    QWidget *DialogParent() const { return m_dialogParent; }

    QAction *aFileRename;
    QAction *aFileDelete;
    QAction *aCopyToFolder;
    QAction *aMoveToFolder;

    void ApplyLanguage();

    // Renames the first selected picture, its extension kept; true when done, cancelled or failed on disk, false
    // when the name was refused or taken (so the command asks again).
    bool RenameFile();
    // Asks until RenameFile returns true.
    void aFileRenameExecute();
    // Deletes the selected pictures as the current source asks (see the class comment).
    void DeleteFiles();
    // Deletes each file (to the trash when useRecycleBin) and then its catalogue rows and tags; a file the trash
    // refuses may be deleted for good when the user agrees. Failures are reported once. Returns the paths deleted,
    // which FilesDeleted also names; the shown lists are left to the caller.
    QStringList DeleteFromDatabase(const TDelList &list, bool useRecycleBin);
    // One file to the trash or deleted for good; error says why not.
    bool DeleteToRecycleBin(const QString &path, bool useRecycleBin, QString *error = nullptr);
    // Takes the files that are in the shown list out of the presentation shown.
    void RemoveFromView(const QStringList &paths);
    // Copies or moves the selected pictures to a folder chosen in the destination window.
    void CopyMoveToFolder(bool move);
    // After a run of the copy engine: each moved entry's rows follow it to its destination (an overwritten
    // destination's rows go), shown records and the cache follow, and FileMoved is said. Copies change nothing.
    void FilesMoved(const TCopyResult &result, const QString &destFolder);
    // The folder source reads its folder again, the current file staying current.
    void RereadCurrentFolder();

signals:
    void FileRenamed(const QString &oldPath, const QString &newPath);
    void FilesDeleted(const QStringList &paths);
    // A file was moved; catalogId is its new folder's CATALOGS id.
    void FileMoved(const QString &oldPath, const QString &newPath, std::int32_t catalogId);
    void ErrorOccurred(const QString &message);

private:
    // Renames the file at this index of the shown list to answer + suffix; false: ask again.
    bool RenameShownFile(int index, const QString &answer, const QString &suffix);
    enum class Outcome { Deleted, TrashRefused, Failed };
    Outcome deleteOne(const TDelEntry &entry, bool useRecycleBin, QString &error, QString &rowError);
    void reportFailures(int textId, const char *text, int count, const QString &first);

    TBrowsing &m_browsing;
    vimbrel::mainwindow::MainSettings &m_settings;
    QWidget *m_dialogParent;
    std::unique_ptr<TFileOpsPrompts> m_prompts;
    std::unique_ptr<ICopyRunner> m_copyRunner;
    int m_lastAlbumAnswer = kDeleteFromPlace;
    int m_lastSearchAnswer = kDeleteFromPlace;
};

// The deletion window asked by a place with its own stored choice and last answer (0 stored: ask). Returns the
// answer, or 0 when cancelled; with "Don't ask me again" the answer is stored. diskText empty: the usual text.
int AskDeleteChoice(TFileOpsPrompts &prompts, std::uint8_t &stored, int &lastAnswer, const QString &onlyText,
    const QString &diskText = {});
