#pragma once

#include "dialogs/ProgressThread.h"

#include <QDialog>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress dialog: runs a caller's job on a worker thread and shows its percentage, with Cancel. RunModal
// returns mrOk when the job has ended, mrCancel when Cancel, Escape or the close box stopped it (only after the
// job has returned), mrAbort when the job threw (what it threw has been shown). Created once at start; main
// thread only. Its texts are the caller's.
class TfrmProgress : public QDialog, private IProgressHost {
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget *parent = nullptr);
    ~TfrmProgress() override;

    void SetJob(TProgressJob job) { m_job = std::move(job); }
    int RunModal(const QString &caption, const QString &title);

    QLabel *lblProgressTitle;
    QProgressBar *gProcess;
    QPushButton *btnCancel;

    void btnCancelClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void SetProgress(int percent) override;
    void OnThreadTerminate(const QString &error) override;
    void ReportError(const QString &error);

    TProgressJob m_job;
    std::unique_ptr<TProgressThread> m_worker;
    int m_run = 0;
};
