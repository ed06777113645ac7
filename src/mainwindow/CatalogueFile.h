#pragma once

#include <QString>

namespace vimbrel::mainwindow {

// Outcome of making a catalogue file from the template.
struct CatalogueCopyResult {
    bool ok = false;
    QString error; // for the user; empty on success
};

// Writes a copy of the template catalogue to target: through a temporary file in the target's folder that
// replaces the target in one step, so a failed copy leaves any existing target whole. The copy is readable and
// writable by the user whatever the template's own permissions. Any thread; the caller makes sure the target is
// not a catalogue in use.
CatalogueCopyResult CopyCatalogueTemplate(const QString &templateFile, const QString &target);

// True when both names lead to the same file (links and relative names resolved); false when either is missing.
bool SameFile(const QString &a, const QString &b);

} // namespace vimbrel::mainwindow
