#pragma once

#include "core/Language.h"
#include "dialogs/CopyThread.h"

#include <QDialog>
#include <QElapsedTimer>

#include <cstdint>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TfrmMessage;

// The copy window: runs one copy or move of the files of CopyList when shown modally and shows its progress.
// A caller fills CopyList, sets CopyDestFolder (ending with "/") or OnGetDestName, and calls exec(), which returns
// mrOk after a complete run, mrCancel after a cancel and mrAbort when entries failed (the count and the first
// reason have been shown). Afterwards CopyList starts with the entries copied or moved, CopyDestList holds their
// destinations in the same order, and the entries not come to follow in CopyList; skipped, missing and failed
// entries are gone from both. Created once at start; main thread only.
class TdrkCopyForm : public QDialog, public ILanguageWindow, private ICopyHost {
    Q_OBJECT
public:
    explicit TdrkCopyForm(QWidget *parent = nullptr);
    ~TdrkCopyForm() override;

    TCopyList CopyList;
    QStringList CopyDestList;
    QString CopyDestFolder;
    // When set, names the destination of each source (called on the main thread).
    std::function<void(const QString &source, QString &destination)> OnGetDestName;
    // The overwrite prompt asked while OverwriteMode is kOverwriteAsk (set by whoever creates the prompt).
    TfrmMessage *Prompt = nullptr;

    // kOverwriteAsk, kOverwriteRename, kOverwrite or kOverwriteSkip; kept from run to run.
    void SetOverwriteMode(std::uint8_t mode) { m_overwriteMode = mode; }
    std::uint8_t OverwriteMode() const { return m_overwriteMode; }

    // The failures of the last run: how many entries failed and why the first did.
    int FailedCount() const { return m_failedCount; }
    const QString &FirstFailure() const { return m_firstFailure; }

    void ApplyLanguage() override;
    // While a run goes on: stops it after the block or prompt at hand (result mrCancel).
    void CancelCopy();
    static QString MakeFreeName(const QString &path);
    // Applies the details flag: the detailed or the compact layout.
    void ShowDetails();

    // Tests inject a failing writer here; the machine's write(2) otherwise.
    void SetBlockWriter(vimbrel::dialogs::BlockWriter writer) { m_writer = std::move(writer); }

    QProgressBar *gCrrFile;
    QProgressBar *gAllFiles;
    QGroupBox *gbFileInfo;
    QLabel *lblInfo1;
    QLabel *lblInfo2;
    QLabel *lblInfo3;
    QLabel *lblInfo4;
    QLabel *lblInfo5;
    QLabel *lblFileName;
    QLabel *lblFileSize;
    QLabel *lblFromCatalog;
    QLabel *lblToCatalog;
    QLabel *lblCopySize;
    QGroupBox *gbTotalInfo;
    QLabel *lblInfo6;
    QLabel *lblInfo7;
    QLabel *lblInfo8;
    QLabel *lblInfo9;
    QLabel *lblInfo10;
    QLabel *lblCopyAllSize;
    QLabel *lblAllSize;
    QLabel *lblCopySpeed;
    QLabel *lblTimeLeft;
    QLabel *lblTimePassed;
    QLabel *lblInfo11;
    QLabel *lblInfo12;
    QLabel *lblFileName1;
    QLabel *lblTimeLeft1;
    QPushButton *btnCancel;
    QPushButton *btnHideShow;

    void btnHideShowClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Escape: cancels the run; the window closes when the worker has stopped.
    void reject() override;

private:
    void FormShow();
    void WorkerFinished();
    void Refresh();

    bool GetDestName(const QString &source, QString &destination) override;
    void StartFile(const QString &path, std::int64_t size) override;
    void AddProgress(std::int64_t bytes, int blocks) override;
    std::uint8_t ResolveConflict(QString &destination, const QString &source, QString &failure) override;
    void WorkerDone() override;

    std::uint8_t m_overwriteMode = kOverwriteAsk;
    // The mode of the run at hand: "Don't ask again" changes it for this run only.
    std::uint8_t m_runMode = kOverwriteAsk;
    bool m_details = false;
    int m_resultCode = 0;
    QElapsedTimer m_started;
    std::int64_t m_fileCopied = 0;
    std::int64_t m_fileSize = 0;
    std::int64_t m_finished = 0;
    std::int64_t m_total = 0;
    int m_refreshCount = 0;
    QString m_byteUnit;
    QString m_secondsUnit;
    int m_failedCount = 0;
    QString m_firstFailure;
    bool m_closing = false;
    vimbrel::dialogs::BlockWriter m_writer;
    std::unique_ptr<TCopyThread> m_worker;
};
