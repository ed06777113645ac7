/*
 * Keeps a flat list of picture files that the user gathers from the browse views and pastes into
 * the folder or album being browsed. Each item holds its full path and catalogue folder id as data
 * on column 0, and FindItem looks items up by that path, so a file is on the board at most once.
 * The constructor builds the actions, wires them to the slots and listens to the file operations,
 * so items are renamed, moved or dropped along with their files. Drags from the detail list go
 * through eventFilter into CopyToImageBoard, the same path the copy command takes.
 */
#include "mainwindow/ImageBoard.h"

#include "core/FileTypes.h"
#include "core/Language.h"
#include "mainwindow/AlbumPaste.h"
#include "mainwindow/FileOperations.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/browse/BrowseSource.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/browse/ListImages.h"

#include <QAction>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// Caption and hint texts under their language section and id; each entry's English text is the
// same one its call site passes to text() as the fallback.
const LangTextTable kTexts {
    { kLangCaptions, 14, QStringLiteral("Copy To ImageBoard") },
    { kLangCaptions, 15, QStringLiteral("Paste From ImageBoard") },
    { kLangCaptions, 601, QStringLiteral("Remove selected file(s) from ImageBoard only") },
    { kLangCaptions, 602, QStringLiteral("Remove all items from ImageBoard only") },
    { kLangCaptions, 603, QStringLiteral("Remove all ImageBoard's items from disk") },
    { kLangHints, 14, QStringLiteral("Copy selected images to <B>ImageBoard</B>") },
    { kLangHints, 15, QStringLiteral("Paste images from <B>ImageBoard</B>") },
    { kLangHints, 38, QStringLiteral("Check all items") },
    { kLangHints, 39, QStringLiteral("Uncheck all items") },
    { kLangHints, 40, QStringLiteral("Check selected items") },
    { kLangHints, 41, QStringLiteral("Clear <B>ImageBoard</B>") },
    { kLangHints, 42, QStringLiteral("Delete selected items from <B>ImageBoard</B>") },
    { kLangHints, 43, QStringLiteral("Invert checks") },
    { kLangHints, 44, QStringLiteral("Uncheck selected items") },
};

// Looks up the translated text and falls back to the given UTF-8 English text.
QString text(int section, int id, const char *english)
{
    return GetLangText(section, id, QString::fromUtf8(english));
}

// Both roles are stored on column 0 only; ItemPath and ItemFolderID read them back from there.
constexpr int kPathRole = Qt::UserRole;
constexpr int kFolderIdRole = Qt::UserRole + 1;

// Passed to setChecks as a plain int.
enum Checks { Check, Uncheck, Invert };

// Shows a file on an item: its name, its folder and its type's icon.
void showFile(QTreeWidgetItem *item, const QString &path, std::int32_t folderId)
{
    const QFileInfo info(path);
    item->setText(0, info.fileName());
    // The folder column ends with a slash, so "/pics/a.jpg" shows "a.jpg" and "/pics/".
    item->setText(1, info.absolutePath() + QLatin1Char('/'));
    item->setToolTip(0, path);
    // The icon comes from the file type of the name's extension at 16 pixels; fileMoved calls this
    // again, so a rename that changes the type also changes the icon.
    item->setIcon(0, ListImages::icon(FileTypes.IconIndex(GetFileTypeIndex(info.fileName())), 16));
    item->setData(0, kPathRole, path);
    item->setData(0, kFolderIdRole, folderId);
}

} // namespace

// Creates the commands, sets up the list widget and subscribes to file changes; ApplyLanguage runs
// last, once every action exists.
TImageBoard::TImageBoard(TFileOperations &operations, QTreeWidget *list, QObject *parent)
    : QObject(parent)
    , m_operations(operations)
    , m_list(list)
{
    // SP_CustomBase means no icon, so actions made without an icon argument are left bare.
    const auto make = [this](const char *name, QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        if (icon != QStyle::SP_CustomBase) {
            action->setIcon(m_list->style()->standardIcon(icon));
        }
        return action;
    };
    // The copy and paste commands carry no icon; only the board's tool bar commands get standard
    // icons.
    aCopyToIB = make("aCopyToIB");
    aPasteFromIB = make("aPasteFromIB");
    tbImgBrdCheckSel = make("tbImgBrdCheckSel", QStyle::SP_DialogApplyButton);
    tbImgBrdUnCheckSel = make("tbImgBrdUnCheckSel", QStyle::SP_DialogCancelButton);
    tbImgBrdCheckAll = make("tbImgBrdCheckAll", QStyle::SP_DialogYesButton);
    tbImgBrdCheckNone = make("tbImgBrdCheckNone", QStyle::SP_DialogNoButton);
    tbImgBrdInvertCheck = make("tbImgBrdInvertCheck", QStyle::SP_BrowserReload);
    tbImgBrdDelete = make("tbImgBrdDelete", QStyle::SP_DialogDiscardButton);
    tbImgBrdClear = make("tbImgBrdClear", QStyle::SP_TrashIcon);
    connect(aCopyToIB, &QAction::triggered, this, &TImageBoard::CopyToImageBoard);
    connect(aPasteFromIB, &QAction::triggered, this, &TImageBoard::PasteFromImageBoard);
    connect(tbImgBrdCheckSel, &QAction::triggered, this, &TImageBoard::ImageBoardCheckSelected);
    connect(tbImgBrdUnCheckSel, &QAction::triggered, this, &TImageBoard::ImageBoardUncheckSelected);
    connect(tbImgBrdCheckAll, &QAction::triggered, this, &TImageBoard::ImageBoardCheckAll);
    connect(tbImgBrdCheckNone, &QAction::triggered, this, &TImageBoard::ImageBoardUncheckAll);
    connect(tbImgBrdInvertCheck, &QAction::triggered, this, &TImageBoard::ImageBoardInvertChecks);
    connect(tbImgBrdDelete, &QAction::triggered, this, &TImageBoard::DeleteFromImageBoard);
    connect(tbImgBrdClear, &QAction::triggered, this, &TImageBoard::ClearImageBoard);

    // A flat, two-column list where several rows can be selected at once for the selected-item
    // commands.
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setColumnCount(2);
    // The panel is narrow: the name keeps its width, the folder takes the rest, and both lose their middle, where
    // a long name or path is least telling.
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_list->setColumnWidth(0, 130);
    m_list->setTextElideMode(Qt::ElideMiddle);
    // Drag events reach the viewport rather than the tree itself, so both accept drops and the
    // filter is installed on the viewport.
    m_list->setAcceptDrops(true);
    m_list->viewport()->setAcceptDrops(true);
    m_list->viewport()->installEventFilter(this);

    connect(&operations, &TFileOperations::FilesDeleted, this, &TImageBoard::filesDeleted);
    // A rename carries no folder id; -1 tells fileMoved to keep the item's own id.
    connect(&operations, &TFileOperations::FileRenamed, this,
        [this](const QString &oldPath, const QString &newPath) { fileMoved(oldPath, newPath, -1); });
    connect(&operations, &TFileOperations::FileMoved, this, &TImageBoard::fileMoved);
    // When the browse list is cleared, the paste command is enabled or disabled again for the
    // source now shown.
    connect(&operations.Browsing().State(), &TBrowsingState::ListCleared, this, &TImageBoard::UpdatePasteCommand);
    ApplyLanguage();
}

TImageBoard::~TImageBoard() = default;

// The tool bar commands in the order they are shown.
QList<QAction *> TImageBoard::ToolActions() const
{
    return { tbImgBrdCheckSel, tbImgBrdUnCheckSel, tbImgBrdCheckAll, tbImgBrdCheckNone, tbImgBrdInvertCheck,
        tbImgBrdDelete, tbImgBrdClear };
}

void TImageBoard::ApplyLanguage()
{
    aCopyToIB->setText(text(kLangCaptions, 14, "Copy To ImageBoard"));
    aCopyToIB->setToolTip(text(kLangHints, 14, "Copy selected images to <B>ImageBoard</B>"));
    aPasteFromIB->setText(text(kLangCaptions, 15, "Paste From ImageBoard"));
    aPasteFromIB->setToolTip(text(kLangHints, 15, "Paste images from <B>ImageBoard</B>"));
    const std::pair<QAction *, QString> tools[] = {
        { tbImgBrdCheckAll, text(kLangHints, 38, "Check all items") },
        { tbImgBrdCheckNone, text(kLangHints, 39, "Uncheck all items") },
        { tbImgBrdCheckSel, text(kLangHints, 40, "Check selected items") },
        { tbImgBrdClear, text(kLangHints, 41, "Clear <B>ImageBoard</B>") },
        { tbImgBrdDelete, text(kLangHints, 42, "Delete selected items from <B>ImageBoard</B>") },
        { tbImgBrdInvertCheck, text(kLangHints, 43, "Invert checks") },
        { tbImgBrdUnCheckSel, text(kLangHints, 44, "Uncheck selected items") },
    };
    // Each tool command uses its hint as the tooltip and the hint without bold marks as its text,
    // so "Clear <B>ImageBoard</B>" becomes "Clear ImageBoard".
    for (const auto &[action, hint] : tools) {
        action->setToolTip(hint);
        // The menu text is the hint without its marks.
        action->setText(QString(hint).remove(QStringLiteral("<B>")).remove(QStringLiteral("</B>")));
    }
}

// Only top-level items, because the list holds no child rows.
QList<QTreeWidgetItem *> TImageBoard::allItems() const
{
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        items.append(m_list->topLevelItem(i));
    }
    return items;
}

QStringList TImageBoard::ImageBoardFiles() const
{
    QStringList files;
    for (const QTreeWidgetItem *item : allItems()) {
        files.append(ItemPath(item));
    }
    return files;
}

QString TImageBoard::ItemPath(const QTreeWidgetItem *item)
{
    return item->data(0, kPathRole).toString();
}

// An item without a stored id gives 0.
std::int32_t TImageBoard::ItemFolderID(const QTreeWidgetItem *item)
{
    return item->data(0, kFolderIdRole).toInt();
}

// A linear, case-sensitive comparison of full paths that returns the first match, or null when the
// path is not on the board.
QTreeWidgetItem *TImageBoard::FindItem(const QString &path) const
{
    for (QTreeWidgetItem *item : allItems()) {
        if (ItemPath(item) == path) {
            return item;
        }
    }
    return nullptr;
}

// Paste stays enabled while no source is current; PasteFromImageBoard then does nothing in that
// case.
void TImageBoard::UpdatePasteCommand()
{
    const TBrowseSource *source = m_operations.Browsing().CurrentSource();
    aPasteFromIB->setEnabled(!source || source->Paste() != TBrowseSource::TPaste::None);
}

// The selection is read from the browse views as indexes into the shown file list.
void TImageBoard::CopyToImageBoard()
{
    const TBrowsing &browsing = m_operations.Browsing();
    const QList<int> selected = browsing.Views().SelectedFiles();
    // With the 3D view shown and nothing selected, the board keeps its checks; in any other case
    // every check is cleared first, even when nothing is selected.
    if (browsing.Views().Is3DShown() && selected.isEmpty()) {
        return;
    }
    setChecks(allItems(), Uncheck);
    const TImageFileList &shown = browsing.State().ShownFiles();
    // Example: A is checked and B is not; copying a selection of B and C leaves A unchecked,
    // checks B and adds C checked.
    for (int index : selected) {
        const QString path = shown.Strings(index);
        QTreeWidgetItem *item = FindItem(path);
        if (!item) {
            item = new QTreeWidgetItem(m_list);
            // A new item takes the catalogue folder id of the shown file's object.
            showFile(item, path, shown.Objects(index)->CatalogID);
        }
        item->setCheckState(0, Qt::Checked);
    }
}

// Only checked items are pasted; nothing happens when the board is empty or no source is current.
void TImageBoard::PasteFromImageBoard()
{
    TBrowsing &browsing = m_operations.Browsing();
    TBrowsingState &state = browsing.State();
    const TBrowseSource *source = browsing.CurrentSource();
    if (m_list->topLevelItemCount() == 0 || !source) {
        return;
    }
    TCopyList ticked;
    for (const QTreeWidgetItem *item : allItems()) {
        if (item->checkState(0) == Qt::Checked) {
            ticked.append({ ItemPath(item), { false, ItemFolderID(item) } });
        }
    }
    // The command is marked busy for the whole paste, and every branch below falls through to the
    // line that marks it idle again.
    state.SetCommandIdle(false);
    // A folder paste needs a current folder, at least one checked item and a copy runner;
    // otherwise nothing is copied.
    if (source->Paste() == TBrowseSource::TPaste::IntoFolder && !state.CurrentFolder().isEmpty()) {
        if (!ticked.isEmpty() && m_operations.CopyRunner()) {
            m_operations.CopyRunner()->Run(ticked, state.CurrentFolder(), kOverwriteAsk);
            // The folder is read again so that the copied files show in the view.
            m_operations.RereadCurrentFolder();
        }
    } else if (source->Paste() == TBrowseSource::TPaste::IntoAlbum) {
        // An album paste runs even when nothing is checked; a non-empty result is the failure text
        // passed on through ErrorOccurred.
        const QString failure = PasteIntoAlbum(browsing, ticked);
        if (!failure.isEmpty()) {
            emit ErrorOccurred(failure);
        }
    }
    state.SetCommandIdle(true);
}

// Check and Uncheck set every item; Invert flips each one.
void TImageBoard::setChecks(const QList<QTreeWidgetItem *> &items, int how)
{
    for (QTreeWidgetItem *item : items) {
        // Under Invert, a checked item becomes unchecked and an unchecked or partially checked one
        // becomes checked.
        const bool checked = how == Check || (how == Invert && item->checkState(0) != Qt::Checked);
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
}

void TImageBoard::ImageBoardCheckAll()
{
    setChecks(allItems(), Check);
}

void TImageBoard::ImageBoardUncheckAll()
{
    setChecks(allItems(), Uncheck);
}

void TImageBoard::ImageBoardInvertChecks()
{
    setChecks(allItems(), Invert);
}

void TImageBoard::ImageBoardCheckSelected()
{
    setChecks(m_list->selectedItems(), Check);
}

void TImageBoard::ImageBoardUncheckSelected()
{
    setChecks(m_list->selectedItems(), Uncheck);
}

void TImageBoard::ClearImageBoard()
{
    removeItems(allItems(), true);
}

void TImageBoard::DeleteFromImageBoard()
{
    removeItems(m_list->selectedItems(), false);
}

// An empty list asks nothing; otherwise the user's choice decides whether only items or also files
// go.
void TImageBoard::removeItems(const QList<QTreeWidgetItem *> &items, bool all)
{
    if (items.isEmpty()) {
        return;
    }
    vimbrel::mainwindow::MainSettings &settings = m_operations.Settings();
    // Clearing the whole board offers two texts, board only and from disk; removing the selection
    // offers the board-only text alone. The stored ImageBoardDel setting and the last answer are
    // both passed to the dialog.
    const int answer = all ? AskDeleteChoice(m_operations.Prompts(), settings.ImageBoardDel, m_lastAnswer,
                           text(kLangCaptions, 602, "Remove all items from ImageBoard only"),
                           text(kLangCaptions, 603, "Remove all ImageBoard's items from disk"))
                           : AskDeleteChoice(m_operations.Prompts(), settings.ImageBoardDel, m_lastAnswer,
                               text(kLangCaptions, 601, "Remove selected file(s) from ImageBoard only"));
    if (answer == kDeleteFromPlace) {
        // Deleting the items takes them off the list; the files stay on disk.
        qDeleteAll(items);
    } else if (answer == kDeleteFromDisk) {
        TDelList list;
        for (const QTreeWidgetItem *item : items) {
            // Each file is listed with its path, item name and folder id, together with -1.
            list.append({ ItemPath(item), { -1, item->text(0), ItemFolderID(item) } });
        }
        // The deleted files leave the board through FilesDeleted; those that stay keep their items.
        m_operations.RemoveFromView(m_operations.DeleteFromDatabase(list, settings.ImageBoardUseRecycleBin));
    }
}

// Paths that are not on the board find no item, and deleting a null pointer does nothing.
void TImageBoard::filesDeleted(const QStringList &paths)
{
    for (const QString &path : paths) {
        delete FindItem(path);
    }
}

// A negative catalogId keeps the item's current folder id; the item then shows the new name,
// folder and icon.
void TImageBoard::fileMoved(const QString &oldPath, const QString &newPath, std::int32_t catalogId)
{
    if (QTreeWidgetItem *item = FindItem(oldPath)) {
        showFile(item, newPath, catalogId >= 0 ? catalogId : ItemFolderID(item));
    }
}

// Handles drags only for the board's viewport; every other object and event goes to the base
// filter.
bool TImageBoard::eventFilter(QObject *watched, QEvent *event)
{
    // Only the viewport is watched here, so anything else is passed on unchanged.
    if (watched != m_list->viewport()) {
        return QObject::eventFilter(watched, event);
    }
    // Only the detail list's rows are taken: they are the program's own pictures, with their records.
    const QObject *detailList = m_operations.Browsing().Views().List();
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // A drag from any other source, such as files from outside the program, is refused.
        if (drag->source() == detailList) {
            drag->acceptProposedAction();
        } else {
            drag->ignore();
        }
        // Returning true consumes the event, so the tree widget's own drag handling never runs on
        // this viewport.
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (drop->source() == detailList) {
            drop->acceptProposedAction();
            // The drop adds whatever the browse views report as selected, not the drag's data, and
            // it unchecks the other items just as the copy command does.
            CopyToImageBoard();
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
