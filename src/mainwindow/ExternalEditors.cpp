/*
 * Keeps the external editor list, an icon per entry in m_icons at the entry's list index, and the
 * editor items of each registered menu. LoadProgs and aAddProgsExecute replace the list and the
 * icons together and then call RebuildMenus. RebuildMenus strips each menu down to its last action
 * and inserts one item per editor before it. Triggering an item calls RunExternalProgram with the
 * index captured for it, which hands the selected shown files to the launcher.
 * aExplorerHereExecute opens the current folder, but only for the folder source.
 */
#include "mainwindow/ExternalEditors.h"

#include "core/Language.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "platform/shell/ProgramLauncher.h"

#include <QAction>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMenu>

namespace {

// Same ids and default texts as the GetLangText calls below.
const LangTextTable kTexts {
    { kLangStrings, 2621, QStringLiteral("%s could not be started for %f.") },
    { kLangStrings, 2622, QStringLiteral("No file manager could open the folder %s.") },
};

// Compared with TBrowsingState::SourceKind(); any other kind makes aExplorerHereExecute return
// without doing anything.
constexpr std::uint8_t kFolderSource = 1;

QIcon programIcon(const QString &path)
{
    const QFileInfo info(path);
    // A path that does not exist still gets the generic file icon, so each loaded editor gets an
    // entry in m_icons.
    return info.exists() ? QFileIconProvider().icon(info) : QFileIconProvider().icon(QFileIconProvider::File);
}

} // namespace

TExternalEditors::TExternalEditors(TBrowsing &browsing, vimbrel::shell::ProgramLauncher &launcher, QObject *parent)
    : QObject(parent)
    , m_browsing(browsing)
    , m_launcher(&launcher)
{
}

TExternalEditors::~TExternalEditors() = default;

void TExternalEditors::AddMenu(QMenu *menu)
{
    // Held through QPointer, so a destroyed menu reads as null and RebuildMenus skips it.
    m_menus.append(menu);
    RebuildMenus();
}

void TExternalEditors::LoadProgs(const QString &fileName)
{
    m_progs.LoadProgs(fileName);
    // Icons are rebuilt in list order, so m_icons[i] belongs to ProgAt(i).
    m_icons.clear();
    for (int i = 0; i < m_progs.ProgCount(); ++i) {
        m_icons.append(programIcon(m_progs.ProgAt(i)->Path()));
    }
    RebuildMenus();
}

bool TExternalEditors::SaveProgs(const QString &fileName) const
{
    return m_progs.SaveProgs(fileName);
}

void TExternalEditors::aAddProgsExecute()
{
    if (m_window == nullptr) {
        return;
    }
    QList<TExternalProgLine> lines;
    for (int i = 0; i < m_progs.ProgCount(); ++i) {
        const TExternalProg *prog = m_progs.ProgAt(i);
        // value(i) yields a null icon instead of failing when an entry has no icon.
        lines.append({ prog->Name(), prog->Path(), prog->Parameters(), m_icons.value(i) });
    }
    if (!m_window->EditProgs(lines)) {
        return;
    }
    // The window edited copies; only after OK is the list rebuilt from the lines, in their order,
    // each icon index set to its position so m_icons stays parallel to the list.
    m_progs.ClearProgs();
    m_icons.clear();
    for (const TExternalProgLine &line : lines) {
        TExternalProg *prog = m_progs.AddProg(line.name);
        prog->SetPath(line.location);
        prog->SetParameters(line.parameters);
        prog->SetIconIndex(static_cast<int>(m_icons.size()));
        m_icons.append(line.icon);
    }
    RebuildMenus();
}

void TExternalEditors::RunExternalProgram(int index)
{
    const TExternalProg *prog = m_progs.ProgAt(index);
    if (prog == nullptr) {
        return;
    }
    const TImageFileList &shown = m_browsing.State().ShownFiles();
    QStringList files;
    // Selected indexes address the shown file list, whose Strings entry is the path passed to the
    // editor.
    for (int i : m_browsing.Views().SelectedFiles()) {
        files.append(shown.Strings(i));
    }
    // One message per entry the launcher helper returns: %s gets the program path and %f that
    // entry.
    for (const QString &failed : ::RunExternalProgram(*prog, files, *m_launcher)) {
        QString text = GetLangText(kLangStrings, 2621, QStringLiteral("%s could not be started for %f."));
        emit ErrorOccurred(text.replace(QStringLiteral("%s"), prog->Path()).replace(QStringLiteral("%f"), failed));
    }
}

void TExternalEditors::aExplorerHereExecute()
{
    const TBrowsingState &state = m_browsing.State();
    // Also returns when the folder no longer exists on disk.
    if (state.SourceKind() != kFolderSource || !QFileInfo(state.CurrentFolder()).isDir()) {
        return;
    }
    if (!m_launcher->openFolder(state.CurrentFolder())) {
        QString text = GetLangText(kLangStrings, 2622, QStringLiteral("No file manager could open the folder %s."));
        emit ErrorOccurred(text.replace(QStringLiteral("%s"), state.CurrentFolder()));
    }
}

void TExternalEditors::RebuildMenus()
{
    for (QMenu *menu : m_menus) {
        // A menu with no actions has no anchor item, so it is left untouched.
        if (menu == nullptr || menu->actions().isEmpty()) {
            continue;
        }
        QList<QAction *> items = menu->actions();
        // The last action is the anchor (aAddProgs by AddMenu's contract); everything before it is
        // removed.
        QAction *addProgs = items.takeLast();
        for (QAction *item : items) {
            menu->removeAction(item);
            // Only actions parented to the menu, such as the ones AddProgramMenuItem creates, are
            // deleted; actions owned elsewhere are just detached.
            if (item->parent() == menu) {
                delete item;
            }
        }
        for (int i = 0; i < m_progs.ProgCount(); ++i) {
            AddProgramMenuItem(menu, *m_progs.ProgAt(i), addProgs);
        }
        // With no editors, no separator is added, so aAddProgs stands alone.
        if (m_progs.ProgCount() > 0) {
            menu->insertSeparator(addProgs);
        }
    }
}

void TExternalEditors::AddProgramMenuItem(QMenu *menu, const TExternalProg &prog, QAction *before)
{
    // The menu owns the item, so RebuildMenus deletes it on the next rebuild.
    auto *item = new QAction(m_icons.value(prog.IndexInList()), prog.Name(), menu);
    const int index = prog.IndexInList();
    item->setData(index);
    // The index is captured by value; each rebuild creates new items with fresh indexes.
    connect(item, &QAction::triggered, this, [this, index] { RunExternalProgram(index); });
    menu->insertAction(before, item);
}
