#pragma once

#include "dialogs/CopyRunner.h"

#include <QPointer>

class TdrkCopyForm;
class TfrmCopyMoveTo;

// The copy engine's windows serving the main window's file commands: the destination window captioned for a
// copy or a move, and the copy window run modally. Either window may go before this object; a command then does
// nothing. Main thread.
class TCopyWindows : public ICopyRunner {
public:
    TCopyWindows(TdrkCopyForm *copyForm, TfrmCopyMoveTo *destination);

    bool ChooseDestination(bool move, QString &folder, std::uint8_t &overwriteMode) override;
    TCopyResult Run(const TCopyList &list, const QString &destFolder, std::uint8_t overwriteMode) override;

private:
    QPointer<TdrkCopyForm> m_copyForm;
    QPointer<TfrmCopyMoveTo> m_destination;
};
