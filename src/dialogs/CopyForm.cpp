/*
 * The modal copy window drives one TCopyThread worker. Showing the window runs FormShow, which
 * drops missing entries, sums the sizes, resets the counters and starts the worker. The worker
 * calls back through the ICopyHost methods: StartFile and AddProgress feed the counters that
 * Refresh turns into figures, ResolveConflict asks or applies the overwrite mode, and GetDestName
 * forwards to OnGetDestName. WorkerDone queues WorkerFinished, which joins the worker, rebuilds
 * CopyList and CopyDestList from its result, reports failures and ends exec with the result code.
 * Cancel, Escape and close all go through CancelCopy, so the window only closes once the worker
 * has finished.
 */
#include "dialogs/CopyForm.h"

#include "core/Helpers.h"
#include "dialogs/CopyFigures.h"
#include "dialogs/ModalResult.h"
#include "dialogs/MyMessageForm.h"
#include "platform/skin/MessageBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

const LangTextTable kTexts {
    { kLangStrings, 16, QStringLiteral("s") },
    { kLangStrings, 2600, QStringLiteral("%d file(s) could not be copied or moved. The first error: %s") },
    { kLangCaptions, 68, QStringLiteral("Copying...") },
    { kLangCaptions, 69, QStringLiteral("Cancel") },
    { kLangCaptions, 70, QStringLiteral("Hide Details") },
    { kLangCaptions, 71, QStringLiteral("Show Details") },
    { kLangCaptions, 72, QStringLiteral("Current File Info") },
    { kLangCaptions, 73, QStringLiteral("File Name:") },
    { kLangCaptions, 74, QStringLiteral("File Size:") },
    { kLangCaptions, 75, QStringLiteral("From Folder:") },
    { kLangCaptions, 76, QStringLiteral("To Folder:") },
    { kLangCaptions, 77, QStringLiteral("Copied Size:") },
    { kLangCaptions, 78, QStringLiteral("Total Info") },
    { kLangCaptions, 79, QStringLiteral("Copied Size:") },
    { kLangCaptions, 80, QStringLiteral("All Size:") },
    { kLangCaptions, 81, QStringLiteral("Copy Speed:") },
    { kLangCaptions, 82, QStringLiteral("Time Left:") },
    { kLangCaptions, 83, QStringLiteral("Time Passed:") },
    { kLangCaptions, 84, QStringLiteral("Current File:") },
};

// The display is refreshed on every this many block reports.
constexpr int kRefreshEvery = 15;

// The layout is absolute, in pixels. ShowDetails picks one of the two heights for the fixed window
// size.
constexpr int kWidth = 435;
constexpr int kDetailsHeight = 390;
constexpr int kCompactHeight = 130;
constexpr int kCaptionWidth = 96;
constexpr int kRowHeight = 20;

// Every label gets a fixed position and a height of kRowHeight; no layout manager moves it
// afterwards.
QLabel *label(QWidget *parent, const char *name, int x, int y, int width)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, width, kRowHeight);
    return l;
}

// The 0 to 100 range matches the percentages from ComputeCopyFigures, which are set directly as
// values.
QProgressBar *gauge(QWidget *parent, const char *name)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(0, 100);
    bar->setFormat(QStringLiteral("%p%"));
    bar->setAlignment(Qt::AlignCenter);
    return bar;
}

// Long paths lose their middle rather than their end, which holds the file name.
void setElided(QLabel *target, const QString &text)
{
    // Eliding uses the label's current width, which the fixed geometry set in label() already
    // provides. The tooltip keeps the full text.
    target->setText(target->fontMetrics().elidedText(text, Qt::ElideMiddle, target->width()));
    target->setToolTip(text);
}

// Keeps the trailing slash: "/a/b.txt" gives "/a/". A path without any slash gives an empty
// string.
QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

} // namespace

// The default writer is handed to each worker in FormShow, so SetBlockWriter must be called before
// the window is shown to take effect for that run.
TdrkCopyForm::TdrkCopyForm(QWidget *parent)
    : QDialog(parent)
    , m_writer(vimbrel::dialogs::SystemBlockWriter())
{
    setObjectName(QStringLiteral("drkCopyForm"));
    setWindowTitle(QStringLiteral("Copying..."));
    setModal(true);

    gbFileInfo = new QGroupBox(this);
    gbFileInfo->setObjectName(QStringLiteral("gbFileInfo"));
    gbFileInfo->setGeometry(8, 8, kWidth - 16, 148);
    // The value column starts after the caption column. Its width runs to the group box edge less
    // 10: 419 - 108 - 10 = 301. The total-info box has the same width and reuses it.
    const int valueX = 12 + kCaptionWidth;
    const int valueWidth = gbFileInfo->width() - valueX - 10;
    lblInfo1 = label(gbFileInfo, "lblInfo1", 12, 22, kCaptionWidth);
    lblFileName = label(gbFileInfo, "lblFileName", valueX, 22, valueWidth);
    lblInfo2 = label(gbFileInfo, "lblInfo2", 12, 46, kCaptionWidth);
    lblFileSize = label(gbFileInfo, "lblFileSize", valueX, 46, valueWidth);
    lblInfo3 = label(gbFileInfo, "lblInfo3", 12, 70, kCaptionWidth);
    lblFromCatalog = label(gbFileInfo, "lblFromCatalog", valueX, 70, valueWidth);
    lblInfo4 = label(gbFileInfo, "lblInfo4", 12, 94, kCaptionWidth);
    lblToCatalog = label(gbFileInfo, "lblToCatalog", valueX, 94, valueWidth);
    lblInfo5 = label(gbFileInfo, "lblInfo5", 12, 118, kCaptionWidth);
    lblCopySize = label(gbFileInfo, "lblCopySize", valueX, 118, valueWidth);

    gCrrFile = gauge(this, "gCrrFile");
    gCrrFile->setGeometry(8, 166, kWidth - 16, 22);
    // Its position depends on the mode, so ShowDetails sets its geometry.
    gAllFiles = gauge(this, "gAllFiles");

    gbTotalInfo = new QGroupBox(this);
    gbTotalInfo->setObjectName(QStringLiteral("gbTotalInfo"));
    gbTotalInfo->setGeometry(8, 230, kWidth - 16, 124);
    lblInfo6 = label(gbTotalInfo, "lblInfo6", 12, 20, kCaptionWidth);
    lblCopyAllSize = label(gbTotalInfo, "lblCopyAllSize", valueX, 20, valueWidth);
    lblInfo7 = label(gbTotalInfo, "lblInfo7", 12, 40, kCaptionWidth);
    lblAllSize = label(gbTotalInfo, "lblAllSize", valueX, 40, valueWidth);
    lblInfo8 = label(gbTotalInfo, "lblInfo8", 12, 60, kCaptionWidth);
    lblCopySpeed = label(gbTotalInfo, "lblCopySpeed", valueX, 60, valueWidth);
    lblCopySpeed->setText(QStringLiteral("0 B/s"));
    lblInfo9 = label(gbTotalInfo, "lblInfo9", 12, 80, kCaptionWidth);
    lblTimeLeft = label(gbTotalInfo, "lblTimeLeft", valueX, 80, valueWidth);
    lblInfo10 = label(gbTotalInfo, "lblInfo10", 12, 100, kCaptionWidth);
    lblTimePassed = label(gbTotalInfo, "lblTimePassed", valueX, 100, valueWidth);

    // These sit directly on the window and appear only in the compact layout, showing the current
    // file and the time left.
    lblInfo12 = label(this, "lblInfo12", 8, 8, kCaptionWidth);
    lblFileName1 = label(this, "lblFileName1", 8 + kCaptionWidth, 8, kWidth - 16 - kCaptionWidth);
    lblInfo11 = label(this, "lblInfo11", 8, 62, kCaptionWidth);
    lblTimeLeft1 = label(this, "lblTimeLeft1", 8 + kCaptionWidth, 62, kWidth - 16 - kCaptionWidth);

    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHideShow = new QPushButton(this);
    btnHideShow->setObjectName(QStringLiteral("btnHideShow"));
    btnHideShow->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &TdrkCopyForm::CancelCopy);
    connect(btnHideShow, &QPushButton::clicked, this, &TdrkCopyForm::btnHideShowClick);

    // m_details starts false, so the window opens compact; ApplyLanguage then fills in all the
    // captions.
    ShowDetails();
    ApplyLanguage();
    RegisterLanguageWindow(QStringLiteral("TdrkCopyForm"), this);
}

TdrkCopyForm::~TdrkCopyForm()
{
    UnregisterLanguageWindow(this);
    // Any conflict that is still pending while the worker stops answers skip instead of opening
    // the prompt. Terminate is followed by WaitFor, so the worker is joined before the members it
    // calls back into are destroyed.
    m_closing = true;
    if (m_worker) {
        m_worker->Terminate();
        m_worker->WaitFor();
    }
}

void TdrkCopyForm::ApplyLanguage()
{
    // The units read here are used later by FormShow, StartFile and Refresh.
    m_byteUnit = GetLangText(kLangStrings, 13, QStringLiteral("b"));
    m_secondsUnit = GetLangText(kLangStrings, 16, QStringLiteral("s"));
    setWindowTitle(GetLangText(kLangCaptions, 68, QStringLiteral("Copying...")));
    btnCancel->setText(GetLangText(kLangCaptions, 69, QStringLiteral("Cancel")));
    btnHideShow->setText(m_details ? GetLangText(kLangCaptions, 70, QStringLiteral("Hide Details"))
                                   : GetLangText(kLangCaptions, 71, QStringLiteral("Show Details")));
    gbFileInfo->setTitle(GetLangText(kLangCaptions, 72, QStringLiteral("Current File Info")));
    lblInfo1->setText(GetLangText(kLangCaptions, 73, QStringLiteral("File Name:")));
    lblInfo2->setText(GetLangText(kLangCaptions, 74, QStringLiteral("File Size:")));
    lblInfo3->setText(GetLangText(kLangCaptions, 75, QStringLiteral("From Folder:")));
    lblInfo4->setText(GetLangText(kLangCaptions, 76, QStringLiteral("To Folder:")));
    lblInfo5->setText(GetLangText(kLangCaptions, 77, QStringLiteral("Copied Size:")));
    gbTotalInfo->setTitle(GetLangText(kLangCaptions, 78, QStringLiteral("Total Info")));
    lblInfo6->setText(GetLangText(kLangCaptions, 79, QStringLiteral("Copied Size:")));
    lblInfo7->setText(GetLangText(kLangCaptions, 80, QStringLiteral("All Size:")));
    lblInfo8->setText(GetLangText(kLangCaptions, 81, QStringLiteral("Copy Speed:")));
    lblInfo9->setText(GetLangText(kLangCaptions, 82, QStringLiteral("Time Left:")));
    // This is the compact layout's copy of the "Time Left:" caption.
    lblInfo11->setText(GetLangText(kLangCaptions, 82, QStringLiteral("Time Left:")));
    lblInfo10->setText(GetLangText(kLangCaptions, 83, QStringLiteral("Time Passed:")));
    lblInfo12->setText(GetLangText(kLangCaptions, 84, QStringLiteral("Current File:")));
}

void TdrkCopyForm::ShowDetails()
{
    // In compact mode the height is 130, so the buttons sit at y 96 and the total gauge moves up
    // to y 32, under the file name row.
    const int height = m_details ? kDetailsHeight : kCompactHeight;
    setFixedSize(kWidth, height);
    btnHideShow->setGeometry(m_details ? 8 : 240, height - 34, 96, 26);
    btnCancel->setGeometry(m_details ? 176 : 344, height - 34, 83, 26);
    gAllFiles->setGeometry(8, m_details ? 198 : 32, kWidth - 16, 22);
    // The group boxes and the per-file gauge exist only in the detailed layout.
    for (QWidget *w :
        { static_cast<QWidget *>(gbFileInfo), static_cast<QWidget *>(gbTotalInfo), static_cast<QWidget *>(gCrrFile) }) {
        w->setVisible(m_details);
    }
    for (QLabel *l : { lblInfo11, lblInfo12, lblFileName1, lblTimeLeft1 }) {
        l->setVisible(!m_details);
    }
    btnHideShow->setText(m_details ? GetLangText(kLangCaptions, 70, QStringLiteral("Hide Details"))
                                   : GetLangText(kLangCaptions, 71, QStringLiteral("Show Details")));
}

void TdrkCopyForm::btnHideShowClick()
{
    m_details = !m_details;
    ShowDetails();
}

QString TdrkCopyForm::MakeFreeName(const QString &path)
{
    return vimbrel::dialogs::MakeFreeName(path);
}

void TdrkCopyForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show event during a run starts nothing; m_worker is reset only in WorkerFinished, so each
    // run needs its own exec after the previous one ended.
    if (!m_worker) {
        FormShow();
    }
}

void TdrkCopyForm::FormShow()
{
    gCrrFile->setValue(0);
    gAllFiles->setValue(0);
    m_total = 0;
    // The index does not advance after a removal. An entry whose size cannot be read but which
    // still exists is kept and counts as 0 bytes.
    for (qsizetype i = 0; i < CopyList.size();) {
        const std::int64_t size = GetFileSizeByName(CopyList[i].Path);
        if (size < 0 && !vimbrel::dialogs::PathExists(CopyList[i].Path)) {
            CopyList.removeAt(i);
            continue;
        }
        m_total += std::max<std::int64_t>(0, size);
        ++i;
    }
    setElided(lblToCatalog, CopyDestFolder);
    lblAllSize->setText(FormatFileSize(m_total));
    lblCopySpeed->setText(FormatFileSize(0) + QLatin1Char('/') + m_secondsUnit);
    for (QLabel *l : { lblFileName, lblFileName1, lblFromCatalog, lblFileSize, lblCopySize, lblCopyAllSize, lblTimeLeft,
             lblTimeLeft1, lblTimePassed }) {
        l->clear();
    }
    // Elapsed time, and with it speed and time left, counts from here, just before the worker
    // starts.
    m_started.start();
    m_finished = 0;
    m_fileSize = 0;
    m_fileCopied = 0;
    m_refreshCount = 0;
    m_resultCode = mrOk;
    // The persistent mode seeds the run's mode; "never ask" in the prompt changes only m_runMode.
    m_runMode = m_overwriteMode;
    m_failedCount = 0;
    m_firstFailure.clear();
    // The list is refilled from the worker's result in WorkerFinished.
    CopyDestList.clear();
    m_worker = std::make_unique<TCopyThread>(static_cast<ICopyHost &>(*this), CopyList, CopyDestFolder, m_writer);
    // The worker's callbacks arrive on this window from now on, until WorkerFinished resets
    // m_worker.
    m_worker->Start();
}

void TdrkCopyForm::CancelCopy()
{
    // With no run this does nothing. mrCancel is set before Terminate, so WorkerFinished keeps it
    // even when entries failed, since it only turns mrOk into mrAbort.
    if (m_worker) {
        m_resultCode = mrCancel;
        m_worker->Terminate();
    }
}

void TdrkCopyForm::reject()
{
    // QDialog::reject is not called, so Escape never closes the window by itself. When no run is
    // going on, it does nothing.
    CancelCopy();
}

void TdrkCopyForm::closeEvent(QCloseEvent *event)
{
    // The callers read the lists as soon as the window is gone: it closes only once the worker has stopped.
    if (m_worker) {
        CancelCopy();
        // The close is refused; done() in WorkerFinished closes the window after the worker stops.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TdrkCopyForm::GetDestName(const QString &source, QString &destination)
{
    // False tells the worker no callback is set; true means destination was filled by
    // OnGetDestName.
    if (!OnGetDestName) {
        return false;
    }
    OnGetDestName(source, destination);
    return true;
}

void TdrkCopyForm::StartFile(const QString &path, std::int64_t size)
{
    // The previous file's size is added to m_finished before the next file starts. With files of
    // 100 and 50 bytes, m_finished is 0 at the first call and 100 at the second; FormShow zeroes
    // m_fileSize, so the first call adds nothing.
    m_finished += m_fileSize;
    const QString name = QFileInfo(path).fileName();
    setElided(lblFileName, name);
    setElided(lblFileName1, name);
    setElided(lblFromCatalog, folderOf(path));
    lblCopySize->setText(QStringLiteral("0 ") + m_byteUnit);
    lblFileSize->setText(FormatFileSize(size));
    gCrrFile->setValue(0);
    m_fileSize = size;
    m_fileCopied = 0;
}

void TdrkCopyForm::AddProgress(std::int64_t bytes, int blocks)
{
    m_fileCopied += bytes;
    m_refreshCount += blocks;
    // Reports of one block each refresh on the 15th and the 30th. One report of 20 blocks
    // refreshes once and drops the 5 over.
    if (m_refreshCount >= kRefreshEvery) {
        m_refreshCount = 0;
        Refresh();
    }
}

void TdrkCopyForm::Refresh()
{
    const std::int64_t elapsed = m_started.elapsed();
    const TCopyFigures figures = ComputeCopyFigures(m_fileCopied, m_fileSize, m_finished, m_total, elapsed);
    lblCopySize->setText(FormatFileSize(m_fileCopied));
    gCrrFile->setValue(figures.FilePercent);
    gAllFiles->setValue(figures.TotalPercent);
    lblCopyAllSize->setText(FormatFileSize(figures.Done));
    lblTimePassed->setText(FormatDuration(elapsed));
    // Speed stays -1 while no time has passed, so the label keeps its previous value.
    if (figures.Speed >= 0) {
        lblCopySpeed->setText(FormatFileSize(figures.Speed) + QLatin1Char('/') + m_secondsUnit);
    }
    if (figures.LeftMs >= 0) {
        // Up to the next second: a run with something left never says 0:00:00.
        lblTimeLeft->setText(FormatDuration((figures.LeftMs + 999) / 1000 * 1000));
        lblTimeLeft1->setText(lblTimeLeft->text());
    }
}

std::uint8_t TdrkCopyForm::ResolveConflict(QString &destination, const QString &source, QString &failure)
{
    if (m_closing) {
        return kConflictSkip;
    }
    // The run's mode decides without asking unless it is kOverwriteAsk.
    std::uint8_t answer = m_runMode;
    if (answer == kOverwriteAsk) {
        // Asking without a prompt cancels the run and skips this file.
        if (!Prompt) {
            CancelCopy();
            return kConflictSkip;
        }
        Prompt->edFile1->setText(destination);
        Prompt->edFile2->setText(source);
        // Never offered for a file onto itself, whatever names lead there.
        Prompt->btnOverwrite->setEnabled(destination != source && !vimbrel::dialogs::SameFile(destination, source));
        if (Prompt->exec() != QDialog::Accepted) {
            // Closing or rejecting the prompt cancels the whole run, not only this file.
            CancelCopy();
            return kConflictSkip;
        }
        answer = Prompt->Answer;
        // "Never ask" keeps this answer for the rest of the run; m_overwriteMode is unchanged.
        if (Prompt->cbNeverAsk->isChecked()) {
            m_runMode = answer;
        }
    }
    return ApplyConflictAnswer(answer, destination, source, failure);
}

void TdrkCopyForm::WorkerDone()
{
    // Called from inside the worker's last synchronised call: the worker is joined once that call has returned.
    QMetaObject::invokeMethod(this, &TdrkCopyForm::WorkerFinished, Qt::QueuedConnection);
}

void TdrkCopyForm::WorkerFinished()
{
    // A second queued call finds no worker and returns.
    if (!m_worker) {
        return;
    }
    m_worker->WaitFor();
    const TCopyResult result = m_worker->Result();
    m_worker.reset();
    // Copied or moved entries come first, in the same order as result.DestList, followed by those
    // not reached.
    CopyList = result.Done + result.Remaining;
    CopyDestList = result.DestList;
    m_failedCount = result.Failures;
    m_firstFailure = result.FirstFailure;
    if (m_failedCount > 0) {
        QString text = GetLangText(
            kLangStrings, 2600, QStringLiteral("%d file(s) could not be copied or moved. The first error: %s"));
        // %d is replaced before %s, so a failure text that contains "%d" is shown as it is.
        text.replace(QStringLiteral("%d"), QString::number(m_failedCount));
        text.replace(QStringLiteral("%s"), m_firstFailure);
        vimbrel::skin::showMessage(this, QMessageBox::Warning, text);
        // A cancel keeps mrCancel; only a run that would otherwise be mrOk becomes mrAbort.
        if (m_resultCode == mrOk) {
            m_resultCode = mrAbort;
        }
    }
    done(m_resultCode);
}
