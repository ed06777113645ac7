/*
 * Runs the job given by SetJob on a TProgressThread started when the dialog is shown, shows its
 * percentages, and ends the modal loop when the job ends or is cancelled. The thread reports its
 * end through OnThreadTerminate, which posts the close to the event loop so that the worker's last
 * synchronised call can return before it is joined; m_run tells a current posted close from a
 * stale one. Cancel, Escape and the close box all go through btnCancelClick, which drops the end
 * report and stops and joins the thread itself.
 */
#include "dialogs/ShowProgress.h"

#include "core/Language.h"
#include "dialogs/ModalResult.h"
#include "platform/skin/MessageBox.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const LangTextTable kTexts {
    { kLangStrings, 2601, QStringLiteral("The work stopped with an error: %s") },
};

} // namespace

TfrmProgress::TfrmProgress(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmProgress"));
    setModal(true);
    lblProgressTitle = new QLabel(this);
    lblProgressTitle->setObjectName(QStringLiteral("lblProgressTitle"));
    gProcess = new QProgressBar(this);
    gProcess->setObjectName(QStringLiteral("gProcess"));
    gProcess->setRange(0, 100);
    gProcess->setFormat(QStringLiteral("%p%"));
    gProcess->setAlignment(Qt::AlignCenter);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &TfrmProgress::btnCancelClick);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblProgressTitle);
    layout->addWidget(gProcess);
    layout->addLayout(buttons);
    setFixedSize(321, 89);
}

TfrmProgress::~TfrmProgress()
{
    // The end report is dropped before joining, so the thread does not call back into a dialog
    // that is being destroyed.
    if (m_worker) {
        m_worker->DropTerminateEvent();
        m_worker->Terminate();
        m_worker->WaitFor();
    }
}

int TfrmProgress::RunModal(const QString &caption, const QString &title)
{
    setWindowTitle(caption);
    lblProgressTitle->setText(title);
    return exec();
}

void TfrmProgress::showEvent(QShowEvent *event)
{
    gProcess->setValue(0);
    QDialog::showEvent(event);
    // A show while a worker still runs starts nothing; m_run counts started runs, so a queued end
    // report from an earlier run is ignored.
    if (!m_worker) {
        ++m_run;
        m_worker = std::make_unique<TProgressThread>(static_cast<IProgressHost &>(*this), m_job);
        m_worker->Start();
    }
}

void TfrmProgress::SetProgress(int percent)
{
    gProcess->setValue(percent);
    // repaint draws at once rather than at the next event pass, because the job waits in
    // Synchronize until this returns.
    gProcess->repaint();
}

void TfrmProgress::OnThreadTerminate(const QString &error)
{
    // Runs inside the worker's last synchronised call; the worker is joined once that call has returned.
    QMetaObject::invokeMethod(
        this,
        [this, error, run = m_run] {
            // A cancel may have ended this run (and another may have started) before this call came.
            if (!m_worker || run != m_run) {
                return;
            }
            m_worker->WaitFor();
            m_worker.reset();
            ReportError(error);
            done(error.isEmpty() ? mrOk : mrAbort);
        },
        Qt::QueuedConnection);
}

void TfrmProgress::btnCancelClick()
{
    if (!m_worker) {
        return;
    }
    m_worker->DropTerminateEvent();
    m_worker->Terminate();
    // The job's pending progress calls are served while waiting, so a job blocked in one can return.
    m_worker->WaitFor();
    // Read only after the join, since the job's throw is stored on the worker thread.
    const QString error = m_worker->Error();
    m_worker.reset();
    ReportError(error);
    done(mrCancel);
}

void TfrmProgress::ReportError(const QString &error)
{
    if (error.isEmpty()) {
        return;
    }
    QString text = GetLangText(kLangStrings, 2601, QStringLiteral("The work stopped with an error: %s"));
    text.replace(QStringLiteral("%s"), error);
    vimbrel::skin::showMessage(this, QMessageBox::Critical, text);
}

void TfrmProgress::reject()
{
    // Escape stops the job as Cancel does; with no worker running, btnCancelClick returns at once
    // and Escape does nothing.
    btnCancelClick();
}

void TfrmProgress::closeEvent(QCloseEvent *event)
{
    if (m_worker) {
        // Ignored so that the window stays up until btnCancelClick ends the modal loop with
        // mrCancel.
        event->ignore();
        btnCancelClick();
        return;
    }
    QDialog::closeEvent(event);
}
