#include "mainwindow/browse/FolderSource.h"

#include "catalogue/workers/ThreadFolderOpening.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/browse/FolderTreeModel.h"

#include <QDir>
#include <QFileInfo>
#include <QTreeView>

bool TBrowseSource::IsShown() const
{
    return m_state.SourceKind() == Kind();
}

TFolderSource::TFolderSource(TBrowsingState &state, const vimbrel::mainwindow::MainSettings &settings, QObject *parent)
    : TBrowseSource(state, parent)
    , m_settings(settings)
    , m_treeModel(new TFolderTreeModel({}, this))
{
}

TFolderSource::~TFolderSource()
{
    Stop();
}

std::uint8_t TFolderSource::Kind() const
{
    return TBrowsingState::SourceFolder;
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

void TFolderSource::OpenParentFolder()
{
    if (!m_tree) {
        return;
    }
    const QModelIndex parent = m_tree->currentIndex().parent();
    if (parent.isValid()) {
        m_tree->setCurrentIndex(parent);
    }
}

bool TFolderSource::OpenFile(const QString &file)
{
    // A path relative to another process's folder names nothing here.
    if (!m_tree || !QDir::isAbsolutePath(file)) {
        return false;
    }
    const QString full = QDir::cleanPath(file);
    const QString folder = full.left(full.lastIndexOf(QLatin1Char('/')) + 1);
    // Only a folder that exists: the tree would otherwise settle on an ancestor and open that instead.
    if (!QFileInfo(folder).isDir()) {
        return false;
    }
    const QModelIndex current = m_tree->currentIndex();
    const QString shown = current.model() == m_treeModel ? m_treeModel->PathOf(current) : QString();
    m_state.SetFileToSelect(full);
    // Linux file names differ by letter case: the same folder only when the paths are exactly the same.
    if (folder != shown) {
        SetFolderTreePath(folder);
    } else {
        // The folder is read again, also when another source is shown, and the file selected when it arrives.
        m_state.SetCurrentFolder({});
        drkTreeFoldersChange();
    }
    // A folder the tree could not reach opened nothing: the name must not select a file in a later folder.
    m_state.SetFileToSelect({});
    return true;
}

void TFolderSource::drkTreeFoldersChange()
{
    // The tree may have been given another model since (the window's own tests do): only our folders count.
    if (!m_tree || !m_tree->currentIndex().isValid() || m_tree->currentIndex().model() != m_treeModel) {
        return;
    }
    const QString path = m_treeModel->PathOf(m_tree->currentIndex());
    // File names on Linux differ by letter case: the same folder only when the path is exactly the same.
    if (path == m_state.CurrentFolder()) {
        return;
    }
    m_state.SetCommandIdle(false);
    emit FolderChanging(path);
    m_state.SetSourceKind(TBrowsingState::SourceFolder);
    m_state.SetCurrentFolder(path);
    // Read even when the folder vanished since the tree listed it: the reader then reports why, where no reader
    // would leave the loading state on for good.
    OpenFolder(path, m_state.FileToSelect(), true);
    m_state.SetFileToSelect({});
    m_state.SetCommandIdle(true);
    emit FolderChanged();
}

void TFolderSource::drkTreeFoldersClick()
{
    if (!IsShown()) {
        Open();
    }
}

void TFolderSource::Open()
{
    m_state.SetCurrentFolder({});
    drkTreeFoldersChange();
}

void TFolderSource::Stop()
{
    if (IsShown()) {
        m_state.StopWorker();
    }
}

void TFolderSource::Refresh()
{
    const QString folder = m_state.CurrentFolder();
    if (!IsShown() || folder.isEmpty()) {
        return;
    }
    if (m_tree && m_tree->currentIndex().model() == m_treeModel) {
        m_treeModel->Refresh(m_tree->currentIndex());
    }
    OpenFolder(folder, QString(), QFileInfo(folder).isDir());
}

QString TFolderSource::Caption() const
{
    return m_state.CurrentFolder();
}

void TFolderSource::OpenFolder(const QString &path, const QString &fileToSelect, bool start)
{
    m_state.StopWorker();
    m_state.ClearList(start);
    if (!start) {
        return;
    }
    auto reader = std::make_unique<TThreadFolderOpening>();
    reader->Folder = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    reader->SelectName = fileToSelect;
    reader->AutoRotate = m_settings.AutoRotateByEXIFInfo;
    m_state.StartWorker(std::move(reader));
}
