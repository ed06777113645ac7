#pragma once

#include "dialogs/CopyThread.h"

#include <QString>

#include <cstdint>

// What the main window's file commands ask of the copy engine's windows: the destination of a copy or move, and
// one run over a list. The windows implement it; tests run the engine without them. Main thread.
class ICopyRunner {
public:
    virtual ~ICopyRunner() = default;
    // The destination window for a copy or a move: false unless the user chose OK. folder ends with "/";
    // overwriteMode is the choice for existing files (kOverwriteAsk ... kOverwriteSkip).
    virtual bool ChooseDestination(bool move, QString &folder, std::uint8_t &overwriteMode) = 0;
    // Copies or moves every entry of list into destFolder (ending with "/") with the overwrite mode given and
    // says what was done; failures have been shown to the user by then.
    virtual TCopyResult Run(const TCopyList &list, const QString &destFolder, std::uint8_t overwriteMode) = 0;
};
