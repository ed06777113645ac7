#pragma once

#include <QString>

namespace vimbrel::shell {

// What moving a file to the trash did.
struct TrashOutcome {
    bool Ok = false;
    QString TrashedPath; // where the file went (in the trash's files/ folder)
    QString Error; // why it did not go, in words
};

// Moves a file or folder to the desktop's trash (the freedesktop.org trash): the home trash under
// $XDG_DATA_HOME/Trash when the file lies on the same file system as the data folder, else the trash at the top
// folder of the file's mount (.Trash/$uid when .Trash is a real folder with the sticky bit, else .Trash-$uid).
// The file is never copied: when it cannot be renamed into a trash it stays where it is. Any thread.
TrashOutcome moveToTrash(const QString &path);

// The home trash folder: $XDG_DATA_HOME/Trash (~/.local/share/Trash when the variable is unset or relative).
QString homeTrashFolder();

// The trash folder of a mount's top folder, made (0700) when missing; empty when neither form can be used.
QString topdirTrashFolder(const QString &topdir);

// Moves path into a trash folder (its files/ and info/ are made when missing). The info file is made first,
// exclusively, under a name free in both folders; its Path is path relative to topdir when topdir is given
// (a topdir trash), else absolute, percent-encoded either way. When the rename fails the info file goes again.
TrashOutcome moveToTrashFolder(const QString &path, const QString &trashFolder, const QString &topdir = {});

// Renames a file without replacing anything at the destination; 0, else the error number (EEXIST when the
// destination exists).
int renameNoReplace(const QString &from, const QString &to);

} // namespace vimbrel::shell
