#include "mainwindow/browse/FolderSource.h"

#include "catalogue/ImageFileList.h"
#include "catalogue/workers/ThreadFolderOpening.h"
#include "mainwindow/browse/DetailListModel.h"
#include "mainwindow/browse/FolderTreeModel.h"
#include "platform/imaging/views/ThumbnailGrid.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTreeView>

using vimbrel::workers::kFolderOpenedEvent;
using vimbrel::workers::TWorkerReportEvent;

TFolderSource::TFolderSource(
    TBrowseViews *views, const TBrowseState &lists, const TFolderSourceState &state, QObject *parent)
    : QObject(parent)
    , m_views(views)
    , m_lists(lists)
    , m_state(state)
    , m_treeModel(new TFolderTreeModel({}, this))
    , m_reader(state.FolderReader ? state.FolderReader : &m_ownReader)
{
}

TFolderSource::~TFolderSource()
{
    StopFolderOpening();
}

void TFolderSource::AttachTree(QTreeView *tree)
{
    m_tree = tree;
    tree->setObjectName(QStringLiteral("drkTreeFolders"));
    tree->setModel(m_treeModel);
    tree->setHeaderHidden(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &, const QModelIndex &) { drkTreeFoldersChange(); });
    connect(tree, &QAbstractItemView::clicked, this, [this](const QModelIndex &) { drkTreeFoldersClick(); });
}

void TFolderSource::SetFolderTreePath(const QString &path)
{
    if (!m_tree) {
        return;
    }
    const QModelIndex index = m_treeModel->IndexOf(path);
    if (!index.isValid()) {
        return;
    }
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) {
        m_tree->expand(up);
    }
    m_tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_tree->scrollTo(index);
}

void TFolderSource::OpenFileFromCommandLine(const QString &file)
{
    const QString full = QFileInfo(file).absoluteFilePath();
    *m_state.FileToSelect = full;
    SetFolderTreePath(full.left(full.lastIndexOf(QLatin1Char('/')) + 1));
}

void TFolderSource::drkTreeFoldersChange()
{
    // The tree may have been given another model since (the window's own tests do): only our folders count.
    if (!m_tree || !m_tree->currentIndex().isValid() || m_tree->currentIndex().model() != m_treeModel) {
        return;
    }
    const QString path = m_treeModel->PathOf(m_tree->currentIndex());
    // File names on Linux differ by letter case: the same folder only when the path is exactly the same.
    if (path == *m_state.CurrentFolder) {
        return;
    }
    *m_state.CommandIdle = false;
    *m_state.SourceKind = 1;
    if (OnFolderChanging) {
        OnFolderChanging(path);
    }
    *m_state.CurrentFolder = path;
    // Read even when the folder vanished since the tree listed it: the reader then reports why, where no reader
    // would leave the loading state on for good.
    OpenFolder(path, *m_state.FileToSelect, true);
    m_state.FileToSelect->clear();
    *m_state.CommandIdle = true;
    if (OnFolderChanged) {
        OnFolderChanged();
    }
}

void TFolderSource::drkTreeFoldersClick()
{
    if (*m_state.SourceKind != 1) {
        // Another source is shown: the same folder is read again.
        m_state.CurrentFolder->clear();
        drkTreeFoldersChange();
    }
}

void TFolderSource::showLoading(const QString &text)
{
    if (QLabel *label = m_views->LoadingLabel()) {
        label->setText(text);
        label->setVisible(!text.isEmpty());
        if (!text.isEmpty()) {
            label->raise();
        }
    }
}

void TFolderSource::reportSaveFailures(const TSaveReport &report)
{
    if (report.Failed > 0 && OnError) {
        OnError(SaveFailureText(report));
    }
}

void TFolderSource::OpenFolder(const QString &path, const QString &fileToSelect, bool start)
{
    if (OnLoadingState) {
        OnLoadingState(true);
    }
    m_views->List()->clearSelection();
    m_views->ListModel()->SetItemCount(0);
    const TSaveReport saved = SaveChangedRecords(*m_lists.SourceFiles, *m_lists.ShownFiles);
    m_lists.GapList->clear();
    *m_lists.GridFilled = false;
    m_views->Grid()->clear();
    m_lastError.clear();
    showLoading(LoadingText);
    reportSaveFailures(saved);
    if (!start) {
        // Nothing will arrive: no loading state.
        showLoading({});
        return;
    }
    StopFolderOpening();
    if (StopDbRequest) {
        StopDbRequest();
    }
    auto reader = std::make_unique<TThreadFolderOpening>();
    reader->Folder = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    reader->SelectName = fileToSelect;
    reader->TargetWindow = this;
    reader->SortSource = SortSource;
    reader->FilterSource = FilterSource;
    reader->AutoRotate = AutoRotate ? AutoRotate() : false;
    m_readerReported = false;
    *m_reader = std::move(reader);
    (*m_reader)->Start();
}

void TFolderSource::StopFolderOpening()
{
    if (!*m_reader) {
        return;
    }
    // Answers a report already waiting as discarded, then waits while serving the reader's calls.
    (*m_reader)->Stop();
    m_reader->reset();
}

bool TFolderSource::IsReading() const
{
    return *m_reader && !m_readerReported && !(*m_reader)->Finished();
}

bool TFolderSource::event(QEvent *event)
{
    if (event->type() == kFolderOpenedEvent) {
        WMFolderOpened(static_cast<TWorkerReportEvent *>(event));
        return true;
    }
    return QObject::event(event);
}

void TFolderSource::WMFolderOpened(TWorkerReportEvent *report)
{
    auto *reader = dynamic_cast<TThreadFolderOpening *>(report->Worker());
    if (!reader || reader != m_reader->get() || reader->Stale()) {
        return;
    }
    m_readerReported = true;
    showLoading({});
    if (OnLoadingState) {
        OnLoadingState(false);
    }
    *m_lists.SceneFilled = false;
    *m_lists.GridFilled = false;
    {
        std::lock_guard lock(*m_lists.LoadingQueueLock);
        m_lists.LoadingQueue->clear();
    }
    if (reader->Failed()) {
        // An empty list with the reason, instead of a loading state that never ends.
        m_lastError = reader->ErrorText();
        showLoading(ErrorText.arg(m_lastError));
        emit FolderOpened();
        return;
    }
    m_lastError.clear();
    reader->TakeResults(*m_lists.SourceFiles, *m_lists.ShownFiles);
    const TImageFileList &shown = *m_lists.ShownFiles;
    m_views->ListModel()->SetItemCount(shown.Count());
    const int found = reader->SelectName.isEmpty() ? -1 : shown.IndexOf(reader->SelectName);
    const int selectIndex = std::max(0, found);
    m_views->CurrentIndex = selectIndex;
    if (m_views->Is3DShown()) {
        m_views->FillSceneList();
        if (found >= 0) {
            // The file to select gets the list's focus and selection.
            m_views->List()->selectionModel()->setCurrentIndex(m_views->ListModel()->index(selectIndex, 0),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    } else {
        vimbrel::imaging::ThumbnailGrid *grid = m_views->Grid();
        grid->lockUpdate();
        m_views->FillThumbs();
        *m_lists.GridFilled = true;
        if (selectIndex < grid->count()) {
            grid->selectAt(selectIndex, false);
        }
        grid->unlockUpdate();
        if (selectIndex < grid->count()) {
            grid->ensureVisible(selectIndex, true);
        }
    }
    emit FolderOpened();
}
