// The main window's handling of messages from outside: files handed over by later starts and requests to read
// the shown folder again.
#include "mainwindow/DarkMain.h"

#include "mainwindow/browse/FolderSource.h"
#include "mainwindow/browse/FolderTreeModel.h"
#include "platform/shell/InstanceMessage.h"
#include "platform/shell/MessageReceiver.h"

#include <QDir>
#include <QFileInfo>
#include <QTreeView>

void TfrmDark::StartMessageHandling()
{
    if (!m_receiver) {
        return;
    }
    m_receiver->setHandler([this](const vimbrel::shell::InstanceMessage &message) { HandleInstanceMessage(message); });
    for (const vimbrel::shell::InstanceMessage &message : m_receiver->takeReceived()) {
        HandleInstanceMessage(message);
    }
}

void TfrmDark::HandleInstanceMessage(const vimbrel::shell::InstanceMessage &message)
{
    if (message.message == vimbrel::shell::kCopyDataMessage) {
        WMCopyData(message);
    } else if (message.message == vimbrel::shell::kFolderRefreshMessage) {
        WMFolderRefresh();
    }
}

QModelIndex TfrmDark::FolderTreeIndex(const QString &path) const
{
    return FolderSource ? FolderSource->TreeModel()->IndexOf(path) : QModelIndex();
}

void TfrmDark::WMCopyData(const vimbrel::shell::InstanceMessage &message)
{
    const QString file = message.text();

    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();

    if (!FolderSource || !QDir::isAbsolutePath(file)) {
        // A path relative to another process's folder names nothing here.
        return;
    }
    const QString folder = file.left(file.lastIndexOf(QLatin1Char('/')) + 1);
    // Only a folder that exists: the tree would otherwise settle on an ancestor and open that instead.
    if (!QFileInfo(folder).isDir()) {
        return;
    }
    const QModelIndex current = drkTreeFolders->currentIndex();
    const QString shown
        = current.model() == FolderSource->TreeModel() ? FolderSource->TreeModel()->PathOf(current) : QString();
    FileToSelect = file;
    // Linux file names differ by letter case: the same folder only when the paths are exactly the same.
    if (folder != shown) {
        FolderSource->SetFolderTreePath(folder);
    } else {
        // The folder is read again, also when another source is shown, and the file selected when it arrives.
        CurrentFolder.clear();
        FolderSource->drkTreeFoldersChange();
    }
    // A folder the tree could not reach opened nothing: the name must not select a file in a later folder.
    FileToSelect.clear();
}

void TfrmDark::WMFolderRefresh()
{
    if (SourceKind != 1 || !CommandIdle || !FolderSource || CurrentFolder.isEmpty()) {
        return;
    }
    const QModelIndex current = drkTreeFolders->currentIndex();
    if (current.model() == FolderSource->TreeModel()) {
        FolderSource->TreeModel()->Refresh(current);
    }
    FolderSource->OpenFolder(CurrentFolder, QString(), QFileInfo(CurrentFolder).isDir());
}
