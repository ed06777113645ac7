#pragma once

#include "mainwindow/browse/BrowseSource.h"

#include <QString>

class QTreeView;
class TFolderTreeModel;

namespace vimbrel::mainwindow {
struct MainSettings;
}

// The folder source: the folder tree chooses a folder, the previous list is written back and a folder reader
// runs on its own thread; its result reaches the views through the browsing state. At most one reader exists; a
// new folder stops the previous one, whose result then never arrives. Main thread.
class TFolderSource : public TBrowseSource {
    Q_OBJECT
public:
    // settings: read when a reader starts ("AutoRotateByEXIFInfo"); outlives this source.
    TFolderSource(TBrowsingState &state, const vimbrel::mainwindow::MainSettings &settings, QObject *parent = nullptr);
    ~TFolderSource() override;

    std::uint8_t Kind() const override;
    // The tree's selected folder is read again, also when it is the folder shown.
    void Open() override;
    void Stop() override;
    // The shown folder and its tree item are read again.
    void Refresh() override;
    // The folder shown.
    QString Caption() const override;
    TPaste Paste() const override { return TPaste::IntoFolder; }
    bool HasCustomOrder() const override { return true; }

    // The folder tree: gets the model; its current item is the folder shown.
    void AttachTree(QTreeView *tree);
    TFolderTreeModel *TreeModel() const { return m_treeModel; }
    QTreeView *Tree() const { return m_tree; }
    // Moves the tree to a folder, which opens it (the tree's change event).
    void SetFolderTreePath(const QString &path);
    // Moves the tree to the parent of its current folder.
    void OpenParentFolder();
    // Opens the folder of an absolute file path with the file selected; the folder is read again when it is the
    // one in the tree. False, and nothing opened, when the path is not absolute or its folder does not exist.
    bool OpenFile(const QString &file);

    // The tree's events.
    void drkTreeFoldersChange();
    void drkTreeFoldersClick();

    // Empties the lists (writing the changed records back) and, when start is set, reads the folder.
    void OpenFolder(const QString &path, const QString &fileToSelect, bool start);

signals:
    // A folder is about to be opened from the tree: what follows the folder source's start (sort context, paste
    // commands, history) follows now.
    void FolderChanging(const QString &path);
    // The folder change ended (the caption follows).
    void FolderChanged();

private:
    const vimbrel::mainwindow::MainSettings &m_settings;
    TFolderTreeModel *m_treeModel;
    QTreeView *m_tree = nullptr;
};
