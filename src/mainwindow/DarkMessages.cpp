// The main window's handling of messages from outside: files handed over by later starts and requests to read
// the shown folder again.
#include "mainwindow/DarkMain.h"

#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/browse/FolderSource.h"
#include "mainwindow/browse/FolderTreeModel.h"
#include "platform/shell/InstanceMessage.h"
#include "platform/shell/MessageReceiver.h"

#include <QDir>
#include <QFileInfo>
#include <QTreeView>

// Installs the handler first, so that messages arriving after this call go straight to
// HandleInstanceMessage, and then handles the ones the receiver kept before the first show.
// Without an adopted receiver, no message is ever handled.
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

// When the start-up stopped before the browsing part was made, this returns an invalid index.
QModelIndex TfrmDark::FolderTreeIndex(const QString &path) const
{
    return Browsing ? Browsing->Folders().TreeModel()->IndexOf(path) : QModelIndex();
}

void TfrmDark::WMCopyData(const vimbrel::shell::InstanceMessage &message)
{
    const QString file = message.text();

    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();

    // The window is raised even when there is no browsing part; only the opening of the file is
    // skipped then.
    if (Browsing) {
        Browsing->Folders().OpenFile(file);
    }
}

void TfrmDark::WMFolderRefresh()
{
    // A request that comes while a command runs is dropped, not kept for later.
    if (Browsing && State().CommandIdle()) {
        Browsing->Folders().Refresh();
    }
}
