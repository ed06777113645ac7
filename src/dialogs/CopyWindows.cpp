/*
 * Adapts the two copy windows to ICopyRunner: ChooseDestination captions and runs the destination
 * window and normalises its folder, while Run loads the copy window with the list, runs it modally
 * and turns what it leaves behind into a TCopyResult. Both check their QPointer first, so a window
 * already destroyed makes the command do nothing.
 */
#include "dialogs/CopyWindows.h"

#include "core/Language.h"
#include "dialogs/CopyForm.h"
#include "dialogs/CopyMoveTo.h"
#include "dialogs/ModalResult.h"

#include <QPushButton>

namespace {

// Ids and default texts of the captions set below, matching the fallbacks passed to GetLangText.
const LangTextTable kTexts {
    { kLangCaptions, 137, QStringLiteral("Copy images to Folder") },
    { kLangCaptions, 138, QStringLiteral("Copy") },
    { kLangCaptions, 139, QStringLiteral("Move images to Folder") },
    { kLangCaptions, 140, QStringLiteral("Move") },
};

} // namespace

TCopyWindows::TCopyWindows(TdrkCopyForm *copyForm, TfrmCopyMoveTo *destination)
    : m_copyForm(copyForm)
    , m_destination(destination)
{
}

bool TCopyWindows::ChooseDestination(bool move, QString &folder, std::uint8_t &overwriteMode)
{
    if (!m_destination) {
        return false;
    }
    // Captions are set on each call because one window serves both copy and move.
    m_destination->setWindowTitle(move ? GetLangText(kLangCaptions, 139, QStringLiteral("Move images to Folder"))
                                       : GetLangText(kLangCaptions, 137, QStringLiteral("Copy images to Folder")));
    m_destination->btnOk->setText(move ? GetLangText(kLangCaptions, 140, QStringLiteral("Move"))
                                       : GetLangText(kLangCaptions, 138, QStringLiteral("Copy")));
    if (m_destination->exec() != QDialog::Accepted) {
        return false;
    }
    folder = m_destination->Folder();
    // Folder() may lack the slash; e.g. "/home/pics" becomes "/home/pics/".
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    overwriteMode = m_destination->SelectedOverwriteMode();
    return true;
}

TCopyResult TCopyWindows::Run(const TCopyList &list, const QString &destFolder, std::uint8_t overwriteMode)
{
    TCopyResult result;
    // Without the copy window nothing is done: the whole list comes back as Remaining and the run
    // counts as cancelled.
    if (!m_copyForm) {
        result.Remaining = list;
        result.Cancelled = true;
        return result;
    }
    m_copyForm->CopyList = list;
    m_copyForm->CopyDestList.clear();
    m_copyForm->CopyDestFolder = destFolder;
    m_copyForm->SetOverwriteMode(overwriteMode);
    const int code = m_copyForm->exec();
    // The window leaves the entries done first, each with its destination, then those not come to.
    const qsizetype done = m_copyForm->CopyDestList.size();
    result.Done = m_copyForm->CopyList.mid(0, done);
    result.Remaining = m_copyForm->CopyList.mid(done);
    result.DestList = m_copyForm->CopyDestList;
    result.Failures = m_copyForm->FailedCount();
    result.FirstFailure = m_copyForm->FirstFailure();
    result.Cancelled = code == mrCancel;
    return result;
}
