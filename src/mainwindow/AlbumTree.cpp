/*
 * Keeps an album tree widget, an optional twin filter tree and an album combo in step with the
 * catalogue's album table. TAlbumTree loads the tree level by level from LoadAlbumLevel, turns
 * menu actions and drags into catalogue calls, and after each change rebuilds the twin tree and
 * the combo from the main tree with syncViews. Nodes of both trees and combo entries point at one
 * shared TAlbumNodeData per album. A "No Albums" node with id 0 sits last among the top-level
 * nodes, and inserts go before it. Commands run through run(), which turns a database error into
 * ErrorOccurred, and m_quiet stops the tree's selection signal and the album source's change
 * signal from feeding back into each other.
 */
#include "mainwindow/AlbumTree.h"

#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "catalogue/ImageFileList.h"
#include "core/Helpers.h"
#include "core/Language.h"
#include "mainwindow/AutoAlbums.h"
#include "mainwindow/browse/AlbumSource.h"
#include "mainwindow/browse/BrowsingState.h"
#include "platform/db/Error.h"
#include "platform/imaging/Imaging.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace {

// Item type that marks a TAlbumNodeItem, so sharedData can tell album nodes from other items
// before casting.
constexpr int kNodeType = QTreeWidgetItem::UserType + 18;
constexpr int kNoAlbumsImage = 54;
// Rows this close to a row's top or bottom edge put the drop marker there.
constexpr int kEdge = 3;
// MIME type of an album drag; its payload is the dragged album id as decimal text, and only drags
// from this tree carrying it are treated as moves.
const QString kAlbumMime = QStringLiteral("application/x-vimbrel-album");

// The questions' texts, registered for the language file of English defaults.
const LangText kPromptTexts[] = {
    { kLangStrings, 6, QStringLiteral("New album") },
    { kLangStrings, 7, QStringLiteral("Enter album name:") },
    { kLangStrings, 8, QStringLiteral("New Subalbum") },
    { kLangStrings, 9, QStringLiteral("Enter subalbum name:") },
    { kLangStrings, 10, QStringLiteral("Enter new album's name:") },
    { kLangStrings, 1300, QStringLiteral("Do you want to remove all categories for photos in all sub folders too?") },
    { kLangCaptions, 3414, QStringLiteral("Choose Directory") },
};
// Runs once at static initialisation, adding each prompt text to LangDefaults; the bool exists
// only to force that call.
const bool kPromptTextsRegistered = [] {
    for (const LangText &text : kPromptTexts) {
        LangDefaults::add(text.section, text.id, text.text);
    }
    return true;
}();

QString noAlbumsText()
{
    return GetLangText(kLangCaptions, 117, QStringLiteral("No Albums"));
}

// Takes the English default from kPromptTexts and hands it to GetLangText; a section and id not in
// the table give an empty string.
QString promptText(int section, int id)
{
    for (const LangText &text : kPromptTexts) {
        if (text.section == section && text.id == id) {
            return GetLangText(section, id, text.text);
        }
    }
    return {};
}

// A node of either tree; twins share the album's data.
class TAlbumNodeItem : public QTreeWidgetItem {
public:
    explicit TAlbumNodeItem(std::shared_ptr<TAlbumNodeData> data)
        : QTreeWidgetItem(kNodeType)
        , Data(std::move(data))
    {
    }
    std::shared_ptr<TAlbumNodeData> Data;
};

std::shared_ptr<TAlbumNodeData> sharedData(const QTreeWidgetItem *item)
{
    // Items of another type give null instead of a wrong cast.
    return item && item->type() == kNodeType ? static_cast<const TAlbumNodeItem *>(item)->Data : nullptr;
}

// The nodes of a tree in depth-first order.
void walk(QTreeWidgetItem *parent, const std::function<void(QTreeWidgetItem *, int)> &visit, int level = 0)
{
    // Visits each node before its children, with level 0 for the children of the node passed in;
    // that node itself is not visited.
    for (int i = 0; i < parent->childCount(); ++i) {
        visit(parent->child(i), level);
        walk(parent->child(i), visit, level + 1);
    }
}

// The album ids of a subtree, deepest first.
void subtreeIds(QTreeWidgetItem *node, std::vector<std::int32_t> &ids)
{
    for (int i = 0; i < node->childCount(); ++i) {
        subtreeIds(node->child(i), ids);
    }
    // Children are pushed first, so a parent's id comes after all of its descendants'; a node A
    // with one child B gives [B, A].
    ids.push_back(TAlbumTree::NodeData(node)->ID);
}

class TAlbumTreeDialogs : public TAlbumTreePrompts {
public:
    explicit TAlbumTreeDialogs(QWidget *parent)
        : m_parent(parent)
        , m_dialog(std::make_unique<TfrmAutoAlbums>(parent))
    {
    }
    bool AskName(const QString &prompt, QString &name) override { return AskAlbumName(m_parent, prompt, name); }
    // Fills the reused dialog from choice, runs it modally and copies its fields back even when it
    // was cancelled; the return says whether it was accepted. The root name field is reset
    // afterwards so the next use starts from choice again.
    bool AskAutoAlbums(TAutoAlbumsChoice &choice, bool fixedRootName) override
    {
        m_dialog->edRootName->setText(choice.RootName);
        m_dialog->edRootName->setReadOnly(fixedRootName);
        const bool ok = m_dialog->exec() == QDialog::Accepted;
        choice.RootName = m_dialog->edRootName->text();
        choice.SkipEmpty = m_dialog->cbSkipEmpty->isChecked();
        choice.AddRecursively = m_dialog->cbAddRecursively->isChecked();
        choice.SimilarStruct = m_dialog->cbSimilarStruct->isChecked();
        m_dialog->edRootName->setReadOnly(false);
        m_dialog->edRootName->clear();
        return ok;
    }
    QMessageBox::StandardButton AskRemoveInSubfolders() override
    {
        return QMessageBox::question(m_parent, QStringLiteral("Vimbrel"), promptText(kLangStrings, 1300),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    }
    QString ChooseFolder() override
    {
        return QFileDialog::getExistingDirectory(m_parent, promptText(kLangCaptions, 3414));
    }

private:
    QWidget *m_parent;
    std::unique_ptr<TfrmAutoAlbums> m_dialog;
};

} // namespace

// name is both the text offered and the answer; the return tells OK from Cancel.
bool AskAlbumName(QWidget *parent, const QString &prompt, QString &name)
{
    bool ok = false;
    name = QInputDialog::getText(parent, QStringLiteral("Vimbrel"), prompt, QLineEdit::Normal, name, &ok);
    return ok;
}

TAlbumTreeWidget::TAlbumTreeWidget(QWidget *parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    // Drags and drops are the album tree's own (through the viewport), not the item view's.
    setDragEnabled(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

// Repaints only when the marker changes, since a drag-move event arrives for each pointer move.
void TAlbumTreeWidget::SetAlbumDropMarker(QTreeWidgetItem *marker)
{
    if (marker != m_marker) {
        m_marker = marker;
        viewport()->update();
    }
}

// Draws the drop marker over the items: a line along the top edge of the marker's row and a small
// arrow at the left, meaning the drop goes before that row.
void TAlbumTreeWidget::paintEvent(QPaintEvent *event)
{
    QTreeWidget::paintEvent(event);
    if (!m_marker) {
        return;
    }
    const QRect row = visualItemRect(m_marker);
    QPainter painter(viewport());
    const QColor colour = palette().color(QPalette::Highlight);
    painter.setPen(QPen(colour, 2));
    painter.drawLine(row.left(), row.top(), viewport()->width(), row.top());
    painter.setBrush(colour);
    const QPoint arrow[] = { { 0, row.top() - 5 }, { 6, row.top() }, { 0, row.top() + 5 } };
    painter.drawPolygon(arrow, 3);
}

// Creates the actions and the context menu, routes every action through run() so that a database
// error becomes ErrorOccurred, and watches the viewport for mouse and drag events.
TAlbumTree::TAlbumTree(
    TAlbumTreeWidget *tree, QComboBox *combo, TAlbumSource &albums, TBrowsingState &state, QWidget *dialogParent)
    : m_tree(tree)
    , m_combo(combo)
    , m_albums(albums)
    , m_state(state)
    , m_dialogParent(dialogParent)
    , m_prompts(std::make_unique<TAlbumTreeDialogs>(dialogParent))
{
    const auto make = [this](QAction *&action, const char *name, QStyle::StandardPixmap icon) {
        action = new QAction(m_tree->style()->standardIcon(icon), QString(), this);
        action->setObjectName(QLatin1String(name));
    };
    make(aAddCategory, "aAddCategory", QStyle::SP_FileDialogNewFolder);
    make(aAddSubCategory, "aAddSubCategory", QStyle::SP_FileDialogDetailedView);
    make(aRenameCategory, "aRenameCategory", QStyle::SP_FileDialogContentsView);
    make(aRemoveCategory, "aRemoveCategory", QStyle::SP_TrashIcon);
    make(aClearCategories, "aClearCategories", QStyle::SP_DialogResetButton);
    make(aMoveUpCategory, "aMoveUpCategory", QStyle::SP_ArrowUp);
    make(aMoveDownCategory, "aMoveDownCategory", QStyle::SP_ArrowDown);
    make(aAddFolderStruct, "aAddFolderStruct", QStyle::SP_DirOpenIcon);
    connect(aAddCategory, &QAction::triggered, this, [this] { run([this] { AddAlbum(); }); });
    // Add Subcategory with no current node adds a top-level album instead.
    connect(aAddSubCategory, &QAction::triggered, this,
        [this] { run([this] { m_tree->currentItem() ? AddSubAlbum() : AddAlbum(); }); });
    connect(aRenameCategory, &QAction::triggered, this, [this] { run([this] { RenameAlbum(); }); });
    connect(
        aRemoveCategory, &QAction::triggered, this, [this] { run([this] { RemoveAlbum(m_tree->currentItem()); }); });
    connect(aClearCategories, &QAction::triggered, this, [this] { run([this] { ClearAlbums(); }); });
    connect(aMoveUpCategory, &QAction::triggered, this, [this] { run([this] { MoveAlbum(true); }); });
    connect(aMoveDownCategory, &QAction::triggered, this, [this] { run([this] { MoveAlbum(false); }); });
    connect(aAddFolderStruct, &QAction::triggered, this, [this] { run([this] { aAddFolderStructExecute(); }); });

    categoryMenu = new QMenu(m_tree);
    categoryMenu->setObjectName(QStringLiteral("categoryMenu"));
    categoryMenu->addActions({ aAddCategory, aAddSubCategory, aRenameCategory, aRemoveCategory });
    categoryMenu->addSeparator();
    categoryMenu->addActions({ aMoveUpCategory, aMoveDownCategory });
    categoryMenu->addSeparator();
    categoryMenu->addActions({ aAddFolderStruct, aClearCategories });
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { categoryMenu->popup(m_tree->viewport()->mapToGlobal(pos)); });

    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) { selectionChanged(item); });
    // When the album shown changes elsewhere, the tree's selection follows it.
    connect(&m_albums, &TAlbumSource::AlbumChanged, this, [this] { selectAlbumShown(); });
    // The viewport receives the mouse and drag events, so the filter sits there to see presses,
    // drags and drops.
    m_tree->viewport()->installEventFilter(this);
    ApplyLanguage();
    updateActions();
}

TAlbumTree::~TAlbumTree() = default;

void TAlbumTree::SetPrompts(std::unique_ptr<TAlbumTreePrompts> prompts)
{
    m_prompts = std::move(prompts);
}

void TAlbumTree::AttachFilterTree(QTreeWidget *filterTree)
{
    m_filterTree = filterTree;
    // Rebuilt at once so the filter tree matches the main tree.
    syncViews();
}

void TAlbumTree::ApplyLanguage()
{
    const auto set = [](QAction *action, int id, const char *text, int hintId = 0, const char *hint = nullptr) {
        action->setText(GetLangText(kLangCaptions, id, QLatin1String(text)));
        if (hint) {
            action->setToolTip(GetLangText(kLangHints, hintId, QLatin1String(hint)));
        }
    };
    set(aAddCategory, 3406, "Add Category", 3406, "Add new category");
    set(aAddSubCategory, 3407, "Add Subcategory", 3407, "Add new sub-category for current category");
    set(aRenameCategory, 3408, "Rename Category", 3408, "Rename current category");
    set(aRemoveCategory, 3409, "Remove Category", 3409, "Delete current category");
    set(aClearCategories, 3410, "Clear Categories", 3410, "Delete all categories");
    set(aMoveUpCategory, 3411, "Move Up Category");
    set(aMoveDownCategory, 3412, "Move Down Category");
    set(aAddFolderStruct, 3413, "Select folder");
    // The No Albums node's text changes with the language too, and syncViews copies it to the twin
    // tree and the combo.
    if (QTreeWidgetItem *none = NoAlbumsNode()) {
        none->setText(0, noAlbumsText());
        syncViews();
    }
}

TAlbumNodeData *TAlbumTree::NodeData(const QTreeWidgetItem *item)
{
    return sharedData(item).get();
}

// Id 0 marks the No Albums node, which gets its own image indexes and icon; album nodes get
// indexes 0 and 1.
QTreeWidgetItem *TAlbumTree::makeNode(std::int32_t id, const QString &name)
{
    auto data = std::make_shared<TAlbumNodeData>();
    data->ID = id;
    data->ImageIndex = id == 0 ? kNoAlbumsImage : 0;
    data->SelectedIndex = id == 0 ? kNoAlbumsImage : 1;
    auto *item = new TAlbumNodeItem(std::move(data));
    item->setText(0, name);
    item->setIcon(0, m_tree->style()->standardIcon(id == 0 ? QStyle::SP_FileDialogListView : QStyle::SP_DirClosedIcon));
    return item;
}

void TAlbumTree::FillAlbumsTrees()
{
    // Quiet while the tree is emptied and refilled, so the current-item changes this causes do not
    // open albums.
    const bool quiet = std::exchange(m_quiet, true);
    m_tree->clear();
    // Loads the albums under an id and recurses into each row's children; id 0 is the top level.
    std::function<void(QTreeWidgetItem *, std::int32_t)> load = [&](QTreeWidgetItem *parent, std::int32_t id) {
        for (const TAlbumRow &row : LoadAlbumLevel(id)) {
            QTreeWidgetItem *item = makeNode(row.ID, row.Name);
            parent->addChild(item);
            load(item, row.ID);
        }
    };
    try {
        // Without a catalogue there are no albums to load.
        if (dmDark) {
            load(m_tree->invisibleRootItem(), 0);
        }
    } catch (const vimbrel::db::Error &error) {
        emit ErrorOccurred(QString::fromUtf8(error.what()));
    }
    m_tree->addTopLevelItem(makeNode(0, noAlbumsText()));
    syncViews();
    m_quiet = quiet;
    updateActions();
    // Selects the album that is open, when it is in the tree.
    selectAlbumShown();
}

// The No Albums node is the last top-level node; null when the tree is empty.
QTreeWidgetItem *TAlbumTree::NoAlbumsNode() const
{
    const int count = m_tree->topLevelItemCount();
    return count > 0 ? m_tree->topLevelItem(count - 1) : nullptr;
}

// Depth-first search in which the first node with the id wins.
QTreeWidgetItem *TAlbumTree::FindNode(std::int32_t albumId) const
{
    QTreeWidgetItem *found = nullptr;
    walk(m_tree->invisibleRootItem(), [&](QTreeWidgetItem *item, int) {
        if (!found && NodeData(item)->ID == albumId) {
            found = item;
        }
    });
    return found;
}

int TAlbumTree::FindAlbumComboIndex(std::int32_t albumId) const
{
    for (int i = 0; i < m_combo->count(); ++i) {
        // Combo entries hold the address of a node's shared data as an integer, so a match needs
        // that data still held by the tree.
        const auto *data = reinterpret_cast<const TAlbumNodeData *>(m_combo->itemData(i).value<quintptr>());
        if (data && data->ID == albumId) {
            return i;
        }
    }
    return -1;
}

// The twin tree and the combo are made again from the main tree after every change, so the three cannot drift
// apart; the filter's choices and the combo's current album survive.
void TAlbumTree::syncViews()
{
    // Signals blocked so that clearing and refilling the combo does not look like a user's choice.
    const QSignalBlocker blockCombo(m_combo);
    // The current entry is remembered by data address and restored when the same data is added
    // again.
    const auto *current = reinterpret_cast<const TAlbumNodeData *>(m_combo->currentData().value<quintptr>());
    std::shared_ptr<TAlbumNodeData> keepCurrent;
    m_combo->clear();
    // Checked filter nodes are remembered by shared data, which outlives the clear because the
    // main tree still holds it.
    QSet<const TAlbumNodeData *> chosen;
    if (m_filterTree) {
        walk(m_filterTree->invisibleRootItem(), [&](QTreeWidgetItem *item, int) {
            if (item->checkState(0) == Qt::Checked) {
                chosen.insert(NodeData(item));
            }
        });
        m_filterTree->clear();
    }
    // twins[level] is the parent for a node at that level: index 0 is the filter's root, each new
    // twin is pushed, and the vector is cut to level + 1 first. Walking A (level 0), B (1), C (0):
    // B goes under twins[1], A's twin, then C cuts back to [root] and goes under the root.
    std::vector<QTreeWidgetItem *> twins { m_filterTree ? m_filterTree->invisibleRootItem() : nullptr };
    walk(m_tree->invisibleRootItem(), [&](QTreeWidgetItem *item, int level) {
        const std::shared_ptr<TAlbumNodeData> data = sharedData(item);
        // Depth is stored on every sync, so it stays right after moves and drops.
        data->Level = level;
        m_combo->addItem(item->text(0), QVariant::fromValue(reinterpret_cast<quintptr>(data.get())));
        if (data.get() == current) {
            m_combo->setCurrentIndex(m_combo->count() - 1);
        }
        if (m_filterTree) {
            twins.resize(static_cast<std::size_t>(level) + 1);
            auto *twin = new TAlbumNodeItem(data);
            twin->setText(0, item->text(0));
            twin->setCheckState(0, chosen.contains(data.get()) ? Qt::Checked : Qt::Unchecked);
            // The album id also goes into kAlbumIdRole for readers of the filter tree.
            twin->setData(0, kAlbumIdRole, data->ID);
            twins.back()->addChild(twin);
            twins.push_back(twin);
        }
    });
    if (m_filterTree) {
        m_filterTree->expandAll();
    }
}

// A database error from a command is reported and the views are rebuilt from the main tree, which
// may have changed before the throw; other exceptions pass on. The actions are refreshed either
// way.
void TAlbumTree::run(const std::function<void()> &command)
{
    try {
        command();
    } catch (const vimbrel::db::Error &error) {
        emit ErrorOccurred(QString::fromUtf8(error.what()));
        syncViews();
    }
    updateActions();
}

// Move Up needs an earlier sibling and Move Down a later sibling that is not the No Albums node;
// rename and remove need an album node. Add Subcategory is also enabled with nothing selected,
// when it adds a top-level album.
void TAlbumTree::updateActions()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    const bool album = item && item != NoAlbumsNode();
    QTreeWidgetItem *parent = album && item->parent() ? item->parent() : m_tree->invisibleRootItem();
    const int index = album ? parent->indexOfChild(item) : -1;
    // child(index + 1) gives null past the end, which turns Move Down off for the last sibling.
    QTreeWidgetItem *next = album ? parent->child(index + 1) : nullptr;
    aMoveUpCategory->setEnabled(album && index > 0);
    aMoveDownCategory->setEnabled(album && next && next != NoAlbumsNode());
    aRenameCategory->setEnabled(album);
    aRemoveCategory->setEnabled(album);
    aAddSubCategory->setEnabled(!item || album);
}

// With nothing selected it makes the first top-level node current, and selectionChanged then opens
// that album; it opens nothing itself in that case.
void TAlbumTree::OpenSelectedAlbum()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item) {
        if (m_tree->topLevelItemCount() > 0) {
            m_tree->setCurrentItem(m_tree->topLevelItem(0));
        }
        return;
    }
    m_albums.OpenAlbum(NodeData(item)->ID);
}

// A user's selection opens the album; m_quiet is held meanwhile so the album source's change
// signal does not reselect in return.
void TAlbumTree::selectionChanged(QTreeWidgetItem *item)
{
    updateActions();
    if (m_quiet || !item) {
        return;
    }
    const bool quiet = std::exchange(m_quiet, true);
    m_albums.OpenAlbum(NodeData(item)->ID);
    m_quiet = quiet;
}

// Moves the tree's current node to the open album quietly, so this does not reopen it; an album
// not found in the tree leaves the selection as it is.
void TAlbumTree::selectAlbumShown()
{
    if (!m_albums.HasAlbum() || m_quiet) {
        return;
    }
    QTreeWidgetItem *node = FindNode(m_albums.AlbumID());
    if (node && node != m_tree->currentItem()) {
        const bool quiet = std::exchange(m_quiet, true);
        m_tree->setCurrentItem(node);
        m_quiet = quiet;
        updateActions();
    }
}

// Creates the album in the catalogue first and then adds a node for the new id. With asChild and a
// node it becomes the node's last child; otherwise it goes just before node among its siblings, or
// before the No Albums node when node is null or asChild is set without a node.
QTreeWidgetItem *TAlbumTree::AddAlbumNode(QTreeWidgetItem *node, const QString &name, bool asChild)
{
    QTreeWidgetItem *parent = asChild ? node : (node ? node->parent() : nullptr);
    const std::int32_t parentId = parent ? NodeData(parent)->ID : 0;
    QTreeWidgetItem *item = makeNode(::AddAlbum(name, parentId), name);
    if (asChild && node) {
        node->addChild(item);
        node->setExpanded(true);
    } else {
        // Top level [A, B, No Albums] with node B and asChild false gives [A, new, B, No Albums].
        QTreeWidgetItem *before = asChild || !node ? NoAlbumsNode() : node;
        QTreeWidgetItem *host = before->parent() ? before->parent() : m_tree->invisibleRootItem();
        host->insertChild(host->indexOfChild(before), item);
    }
    syncViews();
    return item;
}

void TAlbumTree::AddAlbum()
{
    // The new album is a sibling of the selected node: the last child of the selection's parent,
    // or at top level before No Albums when the selection is top-level or empty.
    QString name = promptText(kLangStrings, 6);
    if (!m_prompts->AskName(promptText(kLangStrings, 7), name) || name.isEmpty()) {
        return;
    }
    QTreeWidgetItem *selected = m_tree->currentItem();
    QTreeWidgetItem *parent = selected ? selected->parent() : nullptr;
    // Numbered at once, so that the album keeps its place after the next start.
    SaveChildIndexes(parent ? AddAlbumNode(parent, name, true) : AddAlbumNode(nullptr, name, false));
}

void TAlbumTree::AddSubAlbum()
{
    QTreeWidgetItem *selected = m_tree->currentItem();
    if (!selected || selected == NoAlbumsNode()) {
        return;
    }
    QString name = promptText(kLangStrings, 8);
    if (!m_prompts->AskName(promptText(kLangStrings, 9), name) || name.isEmpty()) {
        return;
    }
    SaveChildIndexes(AddAlbumNode(selected, name, true));
}

void TAlbumTree::RenameAlbum()
{
    // Renamed in the catalogue before the node, so a database error leaves the tree unchanged;
    // each album of the subtree is then reported to the album source, deepest first.
    QTreeWidgetItem *selected = m_tree->currentItem();
    if (!selected || selected == NoAlbumsNode()) {
        return;
    }
    QString name = selected->text(0);
    if (!m_prompts->AskName(promptText(kLangStrings, 10), name) || name.isEmpty()) {
        return;
    }
    ::RenameAlbum(NodeData(selected)->ID, name);
    selected->setText(0, name);
    syncViews();
    std::vector<std::int32_t> ids;
    subtreeIds(selected, ids);
    for (const std::int32_t id : ids) {
        m_albums.AlbumRenamed(id);
    }
    emit AlbumsChanged();
}

void TAlbumTree::RemoveAlbum(QTreeWidgetItem *node)
{
    if (node && node != NoAlbumsNode()) {
        removeNodes({ node });
    }
}

// Removes each top-level album with its subtree, skipping the last top-level node, No Albums, and
// clears the album navigation history before that.
void TAlbumTree::ClearAlbums()
{
    std::vector<QTreeWidgetItem *> nodes;
    for (int i = 0; i + 1 < m_tree->topLevelItemCount(); ++i) {
        nodes.push_back(m_tree->topLevelItem(i));
    }
    m_albums.AlbumNavHistory().ClearHistory();
    removeNodes(nodes);
}

// Deletes the subtrees from the catalogue first, then tells the album source and resets the album
// of in-memory records that pointed at a removed id, then deletes the nodes quietly so that
// selection moves do not open albums. The nodes given are not nested in each other, since deleting
// a parent also deletes its children.
void TAlbumTree::removeNodes(const std::vector<QTreeWidgetItem *> &nodes)
{
    std::vector<std::int32_t> ids;
    for (QTreeWidgetItem *node : nodes) {
        subtreeIds(node, ids);
    }
    // Nothing to remove: no catalogue call and no AlbumsChanged.
    if (ids.empty()) {
        return;
    }
    DeleteAlbums(ids);
    m_albums.ForgetAlbums(ids);
    // Records in memory follow, so that saving them later does not write a removed album back.
    const std::unordered_set<std::int32_t> removed(ids.begin(), ids.end());
    const TImageFileList &files = m_state.SourceFiles();
    for (int i = 0; i < files.Count(); ++i) {
        if (removed.count(files.Objects(i)->CategoryID)) {
            files.Objects(i)->CategoryID = 0;
        }
    }
    const bool quiet = std::exchange(m_quiet, true);
    for (QTreeWidgetItem *node : nodes) {
        // A drop marker inside a removed subtree would point at a deleted node.
        if (isInside(m_tree->AlbumDropMarker(), node)) {
            m_tree->SetAlbumDropMarker(nullptr);
        }
        // Deleting an item deletes its children and takes it out of its tree.
        delete node;
    }
    m_quiet = quiet;
    syncViews();
    emit AlbumsChanged();
}

// Writes the order of node's siblings, node included, as a list of ids without No Albums; top
// level [A, B, No Albums] saves [A's id, B's id].
void TAlbumTree::SaveChildIndexes(QTreeWidgetItem *node)
{
    QTreeWidgetItem *parent = node->parent() ? node->parent() : m_tree->invisibleRootItem();
    std::vector<std::int32_t> ids;
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i) != NoAlbumsNode()) {
            ids.push_back(NodeData(parent->child(i))->ID);
        }
    }
    SaveAlbumChildIndexes(ids);
}

// Swaps the current node with its previous or next sibling and never moves it past the No Albums
// node; taking the node out resets its expansion, so it is kept and restored.
void TAlbumTree::MoveAlbum(bool up)
{
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node || node == NoAlbumsNode()) {
        return;
    }
    QTreeWidgetItem *parent = node->parent() ? node->parent() : m_tree->invisibleRootItem();
    const int index = parent->indexOfChild(node);
    QTreeWidgetItem *neighbour = parent->child(up ? index - 1 : index + 1);
    if (!neighbour || neighbour == NoAlbumsNode()) {
        return;
    }
    const bool quiet = std::exchange(m_quiet, true);
    const bool expanded = node->isExpanded();
    parent->takeChild(index);
    parent->insertChild(up ? index - 1 : index + 1, node);
    node->setExpanded(expanded);
    // Made current again, quietly, because taking the node out of the tree changed the current
    // item.
    m_tree->setCurrentItem(node);
    m_quiet = quiet;
    SaveChildIndexes(node);
    syncViews();
}

// True when item is root or lies under it; a null item gives false.
bool TAlbumTree::isInside(const QTreeWidgetItem *item, const QTreeWidgetItem *root) const
{
    for (; item; item = item->parent()) {
        if (item == root) {
            return true;
        }
    }
    return false;
}

// A marker means insert before the marker; no marker over a row means become that row's last
// child; empty space means insert before No Albums. Drops into the dragged subtree, onto the
// middle of No Albums, or of No Albums itself are refused.
void TAlbumTree::DropAlbum(QTreeWidgetItem *dragged, const QPoint &pos)
{
    QTreeWidgetItem *marker = m_tree->AlbumDropMarker();
    QTreeWidgetItem *target = m_tree->itemAt(pos);
    m_tree->SetAlbumDropMarker(nullptr);
    if (!dragged || dragged == NoAlbumsNode() || (target == NoAlbumsNode() && !marker) || isInside(marker, dragged)
        || (!marker && isInside(target, dragged))) {
        return;
    }
    const bool quiet = std::exchange(m_quiet, true);
    const bool expanded = dragged->isExpanded();
    QTreeWidgetItem *oldParent = dragged->parent() ? dragged->parent() : m_tree->invisibleRootItem();
    oldParent->takeChild(oldParent->indexOfChild(dragged));
    if (marker || !target) {
        QTreeWidgetItem *before = marker ? marker : NoAlbumsNode();
        QTreeWidgetItem *host = before->parent() ? before->parent() : m_tree->invisibleRootItem();
        host->insertChild(host->indexOfChild(before), dragged);
    } else {
        target->addChild(dragged);
        target->setExpanded(true);
    }
    dragged->setExpanded(expanded);
    m_tree->setCurrentItem(dragged);
    m_quiet = quiet;
    // The catalogue gets the new parent, 0 at top level, and the order of the siblings the node
    // joined.
    SetAlbumParent(NodeData(dragged)->ID, dragged->parent() ? NodeData(dragged->parent())->ID : 0);
    SaveChildIndexes(dragged);
    syncViews();
    emit AlbumsChanged();
}

// Keys are full paths as the source list holds them; paths not listed are skipped.
void TAlbumTree::setRecordsAlbum(const QStringList &keys, std::int32_t albumId)
{
    const TImageFileList &files = m_state.SourceFiles();
    for (const QString &key : keys) {
        const int index = files.IndexOf(key);
        if (index >= 0) {
            files.Objects(index)->CategoryID = albumId;
        }
    }
}

namespace {

TAlbumFileEntry fileEntry(const QFileInfo &info)
{
    return { info.fileName(), GetUpperExt(info.fileName()), GetFileModifiedDate(info.filePath()), info.size() };
}

} // namespace

int TAlbumTree::AddFolderToAlbum(const QString &folder, std::int32_t catalogId, bool subAlbums, bool skipEmpty,
    bool recursive, std::int32_t albumId, QTreeWidgetItem *node)
{
    // Returns only the count of the folder's own pictures.
    return addFolder(folder, catalogId, subAlbums, skipEmpty, recursive, albumId, node).Own;
}

// Stores the readable pictures of one folder into albumId and marks their in-memory records, then,
// when recursive, descends into each subfolder, under a new child album named after it when
// subAlbums is set or into the same album otherwise. Own counts this folder's pictures, Total also
// those below; folder ends with a slash, since keys and child paths are made by appending names.
TAlbumTree::Counts TAlbumTree::addFolder(const QString &folder, std::int32_t catalogId, bool subAlbums, bool skipEmpty,
    bool recursive, std::int32_t albumId, QTreeWidgetItem *node)
{
    const QDir dir(folder);
    std::vector<TAlbumFileEntry> entries;
    QStringList keys;
    // Only files the imaging layer can read are added, in name order, hidden and system files
    // included.
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (vimbrel::imaging::canRead(info.fileName())) {
            entries.push_back(fileEntry(info));
            keys.append(folder + info.fileName());
        }
    }
    // Rows still being written for the folder shown would be written twice.
    m_state.SettleRows();
    StoreAlbumFiles(catalogId, albumId, entries, true);
    setRecordsAlbum(keys, albumId);
    // Three pictures here and five in one subfolder give Own 3 and Total 8.
    Counts counts { static_cast<int>(entries.size()), static_cast<int>(entries.size()) };
    if (!recursive) {
        return counts;
    }
    // Links to folders are not followed: a link back up the tree would never end.
    const auto subfolders
        = dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &info : subfolders) {
        const QString name = info.fileName();
        // Without subAlbums the subfolder shares this folder's node and album.
        QTreeWidgetItem *child = subAlbums ? AddAlbumNode(node, name, true) : node;
        const std::int32_t childAlbum = subAlbums ? NodeData(child)->ID : albumId;
        const Counts below = addFolder(folder + name + QLatin1Char('/'), GetChildCatalogID(catalogId, name), subAlbums,
            skipEmpty, recursive, childAlbum, child);
        // A folder without pictures of its own keeps its album while pictures lie below it.
        if (below.Total == 0 && skipEmpty && subAlbums) {
            RemoveAlbum(child);
        }
        counts.Total += below.Total;
    }
    return counts;
}

void TAlbumTree::AddFileToAlbum(const QString &fileName, QTreeWidgetItem *node)
{
    // A null node stores the file with album id 0; the key is rebuilt as folder, slash and name to
    // match the source list's keys.
    const QFileInfo info(fileName);
    const std::int32_t albumId = node ? NodeData(node)->ID : 0;
    m_state.SettleRows();
    StoreAlbumFiles(GetCatalogID(info.absolutePath()), albumId, { fileEntry(info) }, false);
    setRecordsAlbum({ info.absolutePath() + QLatin1Char('/') + info.fileName() }, albumId);
}

// Asks for a folder and the options with the root name fixed to the folder's name, creates that
// root album at top level before No Albums, and fills it; a root that got no pictures at all is
// removed when empty albums are skipped.
void TAlbumTree::aAddFolderStructExecute()
{
    QString folder = m_prompts->ChooseFolder();
    if (folder.isEmpty()) {
        return;
    }
    folder = QDir::cleanPath(folder);
    TAutoAlbumsChoice choice;
    choice.RootName = QFileInfo(folder).fileName();
    if (!m_prompts->AskAutoAlbums(choice, true)) {
        return;
    }
    QTreeWidgetItem *root = AddAlbumNode(NoAlbumsNode(), choice.RootName, false);
    SaveChildIndexes(root);
    const Counts counts = addFolder(folder + QLatin1Char('/'), GetCatalogID(folder), choice.SimilarStruct,
        choice.SkipEmpty, choice.AddRecursively, NodeData(root)->ID, root);
    if (counts.Total == 0 && choice.SkipEmpty) {
        RemoveAlbum(root);
    }
}

// Files from outside: dropped onto the middle of the No Albums row, each file is stored with album
// 0 and folders are walked only on Yes, while Cancel does nothing. Anywhere else a new album named
// by the user is made before the marker or as the target's child, at top level over empty space,
// and the paths go into it.
void TAlbumTree::DropFiles(const QStringList &paths, const QPoint &pos)
{
    QTreeWidgetItem *target = m_tree->itemAt(pos);
    QTreeWidgetItem *marker = m_tree->AlbumDropMarker();
    m_tree->SetAlbumDropMarker(nullptr);
    if (paths.isEmpty()) {
        return;
    }
    if (target && target == NoAlbumsNode() && !marker) {
        const QMessageBox::StandardButton answer = m_prompts->AskRemoveInSubfolders();
        if (answer == QMessageBox::Cancel) {
            return;
        }
        for (const QString &path : paths) {
            const QFileInfo info(path);
            if (!info.isDir()) {
                AddFileToAlbum(path, nullptr);
            } else if (answer == QMessageBox::Yes) {
                const QString folder = QDir::cleanPath(path);
                // Yes walks the whole folder tree with album 0 and no sub-albums.
                addFolder(folder + QLatin1Char('/'), GetCatalogID(folder), false, false, true, 0, nullptr);
            }
        }
        return;
    }
    TAutoAlbumsChoice choice;
    if (!m_prompts->AskAutoAlbums(choice, false) || choice.RootName.isEmpty()) {
        return;
    }
    QTreeWidgetItem *root
        = marker ? AddAlbumNode(marker, choice.RootName, false) : AddAlbumNode(target, choice.RootName, true);
    SaveChildIndexes(root);
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.isDir()) {
            AddFileToAlbum(path, root);
            continue;
        }
        // Without subfolders a dropped folder still gives its own pictures to the album.
        const QString folder = QDir::cleanPath(path);
        // Sub-albums mirror folders only when both recursion and similar structure were chosen.
        const bool structure = choice.AddRecursively && choice.SimilarStruct;
        QTreeWidgetItem *album = structure ? AddAlbumNode(root, info.fileName(), true) : root;
        const Counts counts = addFolder(folder + QLatin1Char('/'), GetCatalogID(folder), structure, choice.SkipEmpty,
            choice.AddRecursively, NodeData(album)->ID, album);
        // The root album itself is kept even when nothing went into it.
        if (counts.Total == 0 && choice.SkipEmpty && album != root) {
            RemoveAlbum(album);
        }
    }
}

// Pictures dragged from elsewhere in the program go into the album under the pointer; when an
// album is shown and it is not the target, they are also taken off the shown list, so the drag
// acts as a move out of it.
void TAlbumTree::DropPictures(const QStringList &paths, const QPoint &pos)
{
    QTreeWidgetItem *target = m_tree->itemAt(pos);
    m_tree->SetAlbumDropMarker(nullptr);
    if (!target) {
        return;
    }
    for (const QString &path : paths) {
        AddFileToAlbum(path, target);
    }
    if (m_state.SourceKind() == TBrowsingState::SourceAlbum && m_albums.HasAlbum()
        && m_albums.AlbumID() != NodeData(target)->ID) {
        m_state.RemoveFiles(paths, false);
    }
}

// Sets the drop marker from the pointer's place and says whether a drop there is allowed. Over
// empty space the marker is No Albums; within kEdge pixels of a row's top it is that row, of its
// bottom the row below; in between there is no marker and the drop goes into the row. With kEdge 3
// and a row from y 40 to 59, y 40 to 43 marks the row and 56 to 59 the row below. dragged is null
// for file drags, which alone may drop onto the middle of No Albums.
bool TAlbumTree::dragOver(const QPoint &pos, QTreeWidgetItem *dragged)
{
    QTreeWidgetItem *node = m_tree->itemAt(pos);
    if (!node) {
        m_tree->SetAlbumDropMarker(NoAlbumsNode());
        return true;
    }
    if (node == dragged) {
        m_tree->SetAlbumDropMarker(nullptr);
        return false;
    }
    const QRect row = m_tree->visualItemRect(node);
    if (pos.y() <= row.top() + kEdge) {
        QTreeWidgetItem *above = m_tree->itemAbove(node);
        // Marking the row just after the dragged node among its own siblings would leave it where
        // it is, so the marker is left as it was.
        const bool changesNothing = dragged && above == dragged && node->parent() == dragged->parent();
        if (!changesNothing) {
            m_tree->SetAlbumDropMarker(node);
        }
    } else if (pos.y() >= row.bottom() - kEdge) {
        QTreeWidgetItem *below = m_tree->itemBelow(node);
        // below equal to dragged would insert the node before itself.
        if (below != dragged) {
            m_tree->SetAlbumDropMarker(below);
        }
    } else {
        m_tree->SetAlbumDropMarker(nullptr);
        if (node == NoAlbumsNode()) {
            return !dragged;
        }
    }
    // Any row inside the dragged subtree is refused.
    return !dragged || !isInside(node, dragged);
}

// Only drags from another widget of this program, since source is set only for drags within the
// process, carrying nothing but local non-folder files.
bool TAlbumTree::isProgramPictures(const QDropEvent *event) const
{
    if (!event->source() || event->source() == m_tree || !event->mimeData()->hasUrls()) {
        return false;
    }
    const QList<QUrl> urls = event->mimeData()->urls();
    return std::all_of(urls.begin(), urls.end(),
        [](const QUrl &url) { return url.isLocalFile() && !QFileInfo(url.toLocalFile()).isDir(); });
}

// Presses and moves on the viewport start album drags by hand once the pointer passes the start
// distance; all drag and drop events are consumed here so the item view's own handling never runs.
bool TAlbumTree::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_tree->viewport()) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        QTreeWidgetItem *item = m_tree->itemAt(mouse->position().toPoint());
        // Non-left presses and presses on No Albums cannot start a drag.
        m_pressed = mouse->button() == Qt::LeftButton && item != NoAlbumsNode() ? item : nullptr;
        m_pressPos = mouse->position().toPoint();
        return false;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_pressed && (mouse->buttons() & Qt::LeftButton)
            && (mouse->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            QTreeWidgetItem *dragged = std::exchange(m_pressed, nullptr);
            // Made current because the drop reads the dragged node back through currentItem.
            m_tree->setCurrentItem(dragged);
            auto *mime = new QMimeData;
            mime->setData(kAlbumMime, QByteArray::number(NodeData(dragged)->ID));
            auto *drag = new QDrag(m_tree);
            drag->setMimeData(mime);
            // exec blocks until the drag ends; the drop itself is handled in the Drop case below.
            drag->exec(Qt::MoveAction);
            return true;
        }
        return false;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        const QPoint pos = drag->position().toPoint();
        bool accepted = false;
        if (drag->source() == m_tree && drag->mimeData()->hasFormat(kAlbumMime)) {
            accepted = dragOver(pos, m_tree->currentItem());
            drag->setDropAction(Qt::MoveAction);
        } else if (isProgramPictures(drag)) {
            // Pictures go into the album under the pointer; into the album shown they would change nothing.
            QTreeWidgetItem *node = m_tree->itemAt(pos);
            m_tree->SetAlbumDropMarker(nullptr);
            accepted = node
                && !(m_state.SourceKind() == TBrowsingState::SourceAlbum && m_albums.HasAlbum()
                    && m_albums.AlbumID() == NodeData(node)->ID);
            drag->setDropAction(Qt::CopyAction);
        } else if (drag->mimeData()->hasUrls()) {
            // Other URL drags, files from outside, are accepted anywhere; the marker still shows
            // where a new album would go.
            dragOver(pos, nullptr);
            accepted = true;
            drag->setDropAction(Qt::CopyAction);
        }
        if (accepted) {
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QPoint pos = drop->position().toPoint();
        if (drop->source() == m_tree && drop->mimeData()->hasFormat(kAlbumMime)) {
            drop->setDropAction(Qt::MoveAction);
            drop->accept();
            // The move runs after accepting, through run() so that database errors are reported.
            run([this, pos] { DropAlbum(m_tree->currentItem(), pos); });
        } else if (drop->mimeData()->hasUrls()) {
            QStringList paths;
            for (const QUrl &url : drop->mimeData()->urls()) {
                // Non-local URLs are left out of the list.
                if (url.isLocalFile()) {
                    paths.append(url.toLocalFile());
                }
            }
            const bool pictures = isProgramPictures(drop);
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            run([this, paths, pos, pictures] { pictures ? DropPictures(paths, pos) : DropFiles(paths, pos); });
        }
        return true;
    }
    default:
        return false;
    }
}
