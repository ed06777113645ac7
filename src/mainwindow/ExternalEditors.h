#pragma once

#include "core/ExternalProgs.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class TBrowsing;

namespace vimbrel::shell {
class ProgramLauncher;
}

// The main window's external editors: the list (read at start, written at exit), their items in the "Open With
// External Program" menus, running an editor on the selected pictures and opening the file manager on the shown
// folder. Main thread.
class TExternalEditors : public QObject {
    Q_OBJECT
public:
    // browsing and launcher outlive this object.
    TExternalEditors(TBrowsing &browsing, vimbrel::shell::ProgramLauncher &launcher, QObject *parent = nullptr);
    ~TExternalEditors() override;

    TExternalProgs &ExternalPrograms() { return m_progs; }
    // The icon of each editor, by list index.
    const QList<QIcon> &Icons() const { return m_icons; }

    // The window aAddProgs shows; until one is given the command does nothing.
    void SetWindow(IExternalProgsWindow *window) { m_window = window; }
    void SetLauncher(vimbrel::shell::ProgramLauncher &launcher) { m_launcher = &launcher; }

    // A menu whose last item is aAddProgs; the editors' items are kept before it.
    void AddMenu(QMenu *menu);

    // Reads the list (a missing file gives none) and rebuilds the menus; writes it back.
    void LoadProgs(const QString &fileName);
    bool SaveProgs(const QString &fileName) const;

    // The list window: on OK the list, the icons and the menus follow the user's lines.
    void aAddProgsExecute();
    // Starts the editor of that list index once per selected picture; a start that fails is reported.
    void RunExternalProgram(int index);
    // Opens the file manager on the folder shown by the folder source; nothing in other sources.
    void aExplorerHereExecute();

signals:
    void ErrorOccurred(const QString &message);

private:
    void RebuildMenus();
    void AddProgramMenuItem(QMenu *menu, const TExternalProg &prog, QAction *before);

    TBrowsing &m_browsing;
    vimbrel::shell::ProgramLauncher *m_launcher;
    IExternalProgsWindow *m_window = nullptr;
    TExternalProgs m_progs;
    QList<QIcon> m_icons;
    QList<QPointer<QMenu>> m_menus;
};
