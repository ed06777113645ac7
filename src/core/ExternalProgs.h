#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace vimbrel::shell {
class ProgramLauncher;
}

class TExternalProgs;

// One external image editor the user registered: its menu name, its program and its argument template.
class TExternalProg {
public:
    explicit TExternalProg(TExternalProgs *owner)
        : m_owner(owner)
    {
    }

    TExternalProgs *Owner() const { return m_owner; }
    // The editor's icon in the main window's icon list; -1 when none.
    int IconIndex() const { return m_iconIndex; }
    const QString &Name() const { return m_name; }
    const QString &Path() const { return m_path; }
    const QString &Parameters() const { return m_parameters; }
    void SetIconIndex(int index) { m_iconIndex = index; }
    void SetName(const QString &name) { m_name = name; }
    void SetPath(const QString &path) { m_path = path; }
    void SetParameters(const QString &parameters) { m_parameters = parameters; }
    // Its index in the owner's list (the tag of its menu items); -1 when the owner no longer holds it.
    int IndexInList() const;

private:
    TExternalProgs *m_owner;
    int m_iconIndex = -1;
    QString m_name;
    QString m_path;
    QString m_parameters;
};

// The external editors in menu order; owns its entries. Main thread.
class TExternalProgs {
public:
    // Replaces the list by the editors of the file; a missing or unreadable file gives an empty list.
    void LoadProgs(const QString &fileName);
    // Writes one section per editor and removes the sections of editors that are gone, through a temporary file
    // that replaces the old one in one step; false (the old file untouched) when it cannot be written.
    bool SaveProgs(const QString &fileName) const;
    // Appends a new editor with the default parameters ":FullName:".
    TExternalProg *AddProg(const QString &name);
    void ClearProgs();
    int ProgCount() const { return static_cast<int>(m_progs.size()); }
    // The entry at index; null when out of range.
    TExternalProg *ProgAt(int index) const;

private:
    std::vector<std::unique_ptr<TExternalProg>> m_progs;
};

// One editor as the list window shows it.
struct TExternalProgLine {
    QString name;
    QString location;
    QString parameters;
    QIcon icon;
};

// The window in which the user edits the list of editors; the main window reaches it through this interface.
class IExternalProgsWindow {
public:
    virtual ~IExternalProgsWindow() = default;
    // Shows the lines modally; true (and lines replaced by the user's list) on OK, false on Cancel.
    virtual bool EditProgs(QList<TExternalProgLine> &lines) = 0;
};

// "eprogs.dat" in the user's configuration folder ($XDG_CONFIG_HOME/Kestrane/Vimbrel/).
QString ExternalProgsFileName();

// The arguments for one picture: the template is split into arguments like a command line (blanks separate,
// double quotes group), then in each argument the placeholders ":FullName:", ":FilePath:" (ending with "/"),
// ":FileWithExt:", ":FileWithoutExt:" and ":FileExt:" (upper case, no dot) are replaced, letter case aside, in one
// pass: text from the picture's name is never read again as a placeholder or split into more arguments.
QStringList ExternalProgramArguments(const QString &parameters, const QString &fullName);

// Starts the editor once per picture through the launcher; returns the pictures whose start failed.
QStringList RunExternalProgram(
    const TExternalProg &prog, const QStringList &fullNames, vimbrel::shell::ProgramLauncher &launcher);
