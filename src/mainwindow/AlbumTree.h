#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QDropEvent;
class QMenu;
class TAlbumSource;
class TBrowsingState;
class TfrmAutoAlbums;

// One album (or "No Albums", ID 0), shared by its node in the album tree, its twin in the filter's tree and its
// item in the album combo.
struct TAlbumNodeData {
    std::int32_t ID = 0;
    std::int32_t Level = 0;
    std::int32_t ImageIndex = 0;
    std::int32_t SelectedIndex = 1;
};

// The album id a node of the filter's twin tree holds (an int), for readers that know only the tree.
inline constexpr int kAlbumIdRole = Qt::UserRole + 1;

// The album tree's widget: a tree that draws the drop marker, the place before which a dragged album or the album
// made from dropped folders goes.
class TAlbumTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit TAlbumTreeWidget(QWidget *parent = nullptr);
    QTreeWidgetItem *AlbumDropMarker() const { return m_marker; }
    void SetAlbumDropMarker(QTreeWidgetItem *marker);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTreeWidgetItem *m_marker = nullptr;
};

// How folders become albums, as chosen in the automatic-albums window.
struct TAutoAlbumsChoice {
    QString RootName;
    bool SkipEmpty = false;
    bool AddRecursively = false;
    bool SimilarStruct = false;
};

// Asks for an album's name in an input box captioned "Vimbrel", name given as the default; false when cancelled.
bool AskAlbumName(QWidget *parent, const QString &prompt, QString &name);

// The questions the album tree asks; tests answer them in place of the user.
class TAlbumTreePrompts {
public:
    virtual ~TAlbumTreePrompts() = default;
    // An album name; false when cancelled.
    virtual bool AskName(const QString &prompt, QString &name) = 0;
    // The automatic-albums window; with a fixed root name the name cannot be edited. False when cancelled.
    virtual bool AskAutoAlbums(TAutoAlbumsChoice &choice, bool fixedRootName) = 0;
    // Whether the pictures in subfolders leave their albums too: Yes, No or Cancel.
    virtual QMessageBox::StandardButton AskRemoveInSubfolders() = 0;
    // A folder to add as albums; empty when cancelled.
    virtual QString ChooseFolder() = 0;
};

// The album tree: loads the albums, keeps the filter's twin tree and the album combo in step with it, runs the
// album commands (each writes the catalogue at once), opens the selected album in the album source, and turns
// dragged albums, dropped files and dropped folders into album changes. Main thread.
class TAlbumTree : public QObject {
    Q_OBJECT
public:
    // The tree and the combo belong to the window; the album source and the state outlive this object.
    TAlbumTree(
        TAlbumTreeWidget *tree, QComboBox *combo, TAlbumSource &albums, TBrowsingState &state, QWidget *dialogParent);
    ~TAlbumTree() override;

    // Tests answer the questions here; by default real dialogs ask.
    void SetPrompts(std::unique_ptr<TAlbumTreePrompts> prompts);
    // The filter's tree becomes the twin: it gets the same nodes (unchosen) and follows every change.
    void AttachFilterTree(QTreeWidget *filterTree);

    QAction *aAddCategory;
    QAction *aAddSubCategory;
    QAction *aRenameCategory;
    QAction *aRemoveCategory;
    QAction *aClearCategories;
    QAction *aMoveUpCategory;
    QAction *aMoveDownCategory;
    QAction *aAddFolderStruct;
    QMenu *categoryMenu;

    void ApplyLanguage();

    // Loads the albums from the catalogue ("No Albums" last); run once when the window is first shown.
    void FillAlbumsTrees();
    // Opens the selected album in the album source; with none selected, the first node is selected (and opened).
    void OpenSelectedAlbum();
    QTreeWidgetItem *NoAlbumsNode() const;
    static TAlbumNodeData *NodeData(const QTreeWidgetItem *item);
    // The main-tree node of an album; null when none.
    QTreeWidgetItem *FindNode(std::int32_t albumId) const;
    // The combo index of an album; -1 when none.
    int FindAlbumComboIndex(std::int32_t albumId) const;

    void AddAlbum();
    void AddSubAlbum();
    void RenameAlbum();
    // Removes an album with its sub-albums; their pictures are left in no album.
    void RemoveAlbum(QTreeWidgetItem *node);
    void ClearAlbums();
    void MoveAlbum(bool up);
    // A new album beside node (before it) or as its last child (node null: before "No Albums"); its node.
    QTreeWidgetItem *AddAlbumNode(QTreeWidgetItem *node, const QString &name, bool asChild);
    // Renumbers the node and its siblings in the catalogue in tree order.
    void SaveChildIndexes(QTreeWidgetItem *node);
    // Gives the pictures of a folder (ending with "/") the album; recursive goes into subfolders (symbolic links
    // to folders are not followed), with subAlbums each becoming a child album of node. With skipEmpty a subfolder
    // album that ends up without any picture below it is removed. Returns the pictures directly in the folder.
    int AddFolderToAlbum(const QString &folder, std::int32_t catalogId, bool subAlbums, bool skipEmpty, bool recursive,
        std::int32_t albumId, QTreeWidgetItem *node);
    // Gives one file the album of node (null: no album), making its catalogue row when missing.
    void AddFileToAlbum(const QString &fileName, QTreeWidgetItem *node);
    // A folder chosen by the user and its subfolders become albums.
    void aAddFolderStructExecute();
    // Files and folders dropped from outside at a point of the tree's viewport.
    void DropFiles(const QStringList &paths, const QPoint &pos);
    // Pictures dragged from the program's own lists (no folders among them) onto the node at a point of the tree's
    // viewport take its album; in the album source they leave the album shown when it is another one.
    void DropPictures(const QStringList &paths, const QPoint &pos);
    // Moves a dragged album to a drop point: before the marker, else into the node there, else to the end.
    void DropAlbum(QTreeWidgetItem *dragged, const QPoint &pos);

signals:
    // The albums changed in a way the caption and the history buttons show.
    void AlbumsChanged();
    void ErrorOccurred(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Counts {
        int Own = 0;
        int Total = 0;
    };
    Counts addFolder(const QString &folder, std::int32_t catalogId, bool subAlbums, bool skipEmpty, bool recursive,
        std::int32_t albumId, QTreeWidgetItem *node);
    QTreeWidgetItem *makeNode(std::int32_t id, const QString &name);
    void syncViews();
    void removeNodes(const std::vector<QTreeWidgetItem *> &nodes);
    void selectionChanged(QTreeWidgetItem *item);
    void updateActions();
    void selectAlbumShown();
    void setRecordsAlbum(const QStringList &keys, std::int32_t albumId);
    // Where a drag over a point puts the marker; false when the drop would be refused.
    bool dragOver(const QPoint &pos, QTreeWidgetItem *dragged);
    // A drag from the program's own lists holding files only (no folder).
    bool isProgramPictures(const QDropEvent *event) const;
    bool isInside(const QTreeWidgetItem *item, const QTreeWidgetItem *root) const;
    void run(const std::function<void()> &command);

    TAlbumTreeWidget *m_tree;
    QComboBox *m_combo;
    TAlbumSource &m_albums;
    TBrowsingState &m_state;
    QWidget *m_dialogParent;
    QTreeWidget *m_filterTree = nullptr;
    std::unique_ptr<TAlbumTreePrompts> m_prompts;
    bool m_quiet = false;
    QTreeWidgetItem *m_pressed = nullptr;
    QPoint m_pressPos;
};
