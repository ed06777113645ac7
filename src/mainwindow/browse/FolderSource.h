#pragma once

#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/SaveChangedRecords.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QTreeView;
class TFolderTreeModel;
class TSortObject;
class TThreadFolderOpening;
struct TFilterSettings;

namespace vimbrel::workers {
class ListWorker;
class TWorkerReportEvent;
} // namespace vimbrel::workers

// The main window's small state the folder source changes; every pointer points into the window.
struct TFolderSourceState {
    bool *CommandIdle = nullptr;
    std::uint8_t *SourceKind = nullptr; // 1 while the folder source is shown
    QString *CurrentFolder = nullptr; // ends with "/"
    QString *FileToSelect = nullptr; // full path of a file to select when the next list arrives
    // The window's slot of the running folder reader (its close stops what is there); null: a slot of our own.
    std::unique_ptr<vimbrel::workers::ListWorker> *FolderReader = nullptr;
};

// The folder source: the folder tree chooses a folder, the previous list is written back, a folder reader runs
// on its own thread, and its report fills the presentation that is shown. At most one reader exists; a new folder
// stops the previous one, whose report then never arrives. A reader that fails shows its error in the grid's
// loading label over an empty list. Receives the readers' reports itself (it is their target). Main thread.
class TFolderSource : public QObject {
    Q_OBJECT
public:
    TFolderSource(
        TBrowseViews *views, const TBrowseState &lists, const TFolderSourceState &state, QObject *parent = nullptr);
    ~TFolderSource() override;

    // The reader's collaborators: the window's sort object, the filter state (asked on the main thread while
    // filtering is on) and whether new files take their turn from the EXIF orientation.
    const TSortObject *SortSource = nullptr;
    std::function<TFilterSettings()> FilterSource;
    std::function<bool()> AutoRotate;

    // ---- hooks into the window; any may be left empty ----
    // A folder is about to be opened from the tree: sort arrows and context, paste commands, "SelectionType",
    // the history.
    std::function<void(const QString &path)> OnFolderChanging;
    // The folder change ended: caption, File Info for the (empty) selection.
    std::function<void()> OnFolderChanged;
    // Stops a running catalogue request of the other sources.
    std::function<void()> StopDbRequest;
    // The 3D view's loading state: on while a folder is read, off when its list arrives.
    std::function<void(bool loading)> OnLoadingState;
    std::function<void(const QString &message)> OnError;

    // Texts of the grid's label while reading and when a folder cannot be read (%1: the reader's message, which
    // names the folder and the reason).
    QString LoadingText = QStringLiteral("Loading...");
    QString ErrorText = QStringLiteral("%1");

    // The folder tree: gets the model; its current item is the folder shown.
    void AttachTree(QTreeView *tree);
    TFolderTreeModel *TreeModel() const { return m_treeModel; }
    QTreeView *Tree() const { return m_tree; }
    // Moves the tree to a folder, which opens it (the tree's change event).
    void SetFolderTreePath(const QString &path);
    // A file named on the command line: its folder opens with the file selected.
    void OpenFileFromCommandLine(const QString &file);

    // The tree's events.
    void drkTreeFoldersChange();
    void drkTreeFoldersClick();

    // Empties the views and the lists (writing the changed records back) and, when start is set, reads the folder.
    void OpenFolder(const QString &path, const QString &fileToSelect, bool start);
    // Stops and frees the running reader; its report, if any, is not taken.
    void StopFolderOpening();
    // The reader's report: takes its lists and fills the shown presentation.
    void WMFolderOpened(vimbrel::workers::TWorkerReportEvent *report);

    bool IsReading() const;
    // The error of the last folder that could not be read (empty after a good one).
    const QString &LastError() const { return m_lastError; }

signals:
    // A report was handled: the lists hold the new folder, or its error is shown.
    void FolderOpened();

protected:
    bool event(QEvent *event) override;

private:
    void showLoading(const QString &text);
    void reportSaveFailures(const TSaveReport &report);

    TBrowseViews *m_views;
    TBrowseState m_lists;
    TFolderSourceState m_state;
    TFolderTreeModel *m_treeModel;
    QTreeView *m_tree = nullptr;
    std::unique_ptr<vimbrel::workers::ListWorker> m_ownReader;
    std::unique_ptr<vimbrel::workers::ListWorker> *m_reader; // the slot in use
    bool m_readerReported = false;
    QString m_lastError;
};
