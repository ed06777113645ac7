/*
 * Runs one search in a modal, frameless progress dialog. Execute stores the request and enters
 * exec. showEvent resets the labels and starts a one-millisecond single-shot timer, whose handler
 * creates and starts the TSearchThread, giving it this dialog as its ISearchHost and the shared
 * cache lock. The thread reports through SearchProgress and finally SearchEnded, which queues the
 * join, the hand-over of results and done() with mrOk, mrCancel or mrAbort. Cancel, Escape and the
 * close box all go through btnCancelClick, which only asks a running thread to stop.
 */
#include "search/ProcessSearch.h"

#include "core/ModalResult.h"
#include "platform/skin/MessageBox.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The size is fixed. The frameless hint also keeps SkinManager's show animation away from this
// window.
constexpr int kWidth = 466;
constexpr int kHeight = 137;

const LangTextTable kTexts {
    { kLangStrings, 23, QStringLiteral("Current directory:") },
    { kLangStrings, 24, QStringLiteral("Current album:") },
    { kLangStrings, 25, QStringLiteral("ImagesFound:") },
    { kLangStrings, 3100, QStringLiteral("All Database") },
    { kLangStrings, 3700, QStringLiteral("The search stopped with an error: %s") },
};

} // namespace

TfrmProcessSearch::TfrmProcessSearch(QWidget *parent, std::recursive_mutex *cacheLock)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_cacheLock(cacheLock)
{
    setObjectName(QStringLiteral("frmProcessSearch"));
    setModal(true);
    const auto label = [this](const char *name) {
        auto *out = new QLabel(this);
        out->setObjectName(QLatin1String(name));
        return out;
    };
    lblInfo1 = label("lblInfo1");
    lblCrrDir = label("lblCrrDir");
    // A long path must not widen the window.
    lblCrrDir->setMinimumWidth(1);
    lblCrrDir->setTextFormat(Qt::PlainText);
    lblInfo2 = label("lblInfo2");
    pbProcess = new QProgressBar(this);
    pbProcess->setObjectName(QStringLiteral("pbProcess"));
    // No end is known: the bar runs as a marquee.
    pbProcess->setRange(0, 0);
    pbProcess->setTextVisible(false);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &TfrmProcessSearch::btnCancelClick);
    BeginSearch = new QTimer(this);
    BeginSearch->setObjectName(QStringLiteral("BeginSearch"));
    BeginSearch->setSingleShot(true);
    BeginSearch->setInterval(1);
    connect(BeginSearch, &QTimer::timeout, this, &TfrmProcessSearch::BeginSearchTimer);

    auto *place = new QHBoxLayout;
    place->addWidget(lblInfo1);
    place->addWidget(lblCrrDir, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->addLayout(place);
    layout->addWidget(lblInfo2);
    layout->addWidget(pbProcess);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setFixedSize(kWidth, kHeight);
    // Without a title bar the window needs an edge of its own.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#frmProcessSearch { border: 1px solid palette(light); }"));
    RegisterLanguageWindow(QStringLiteral("TfrmProcessSearch"), this);
    ApplyLanguage();
}

TfrmProcessSearch::~TfrmProcessSearch()
{
    UnregisterLanguageWindow(this);
    // The thread's calls to this window are served while it ends.
    m_worker.reset();
}

void TfrmProcessSearch::ApplyLanguage()
{
    // Texts are cached here and reach the labels only at the next show or progress report; only
    // the button caption changes at once.
    m_currentDirectoryText = GetLangText(kLangStrings, 23, QStringLiteral("Current directory:"));
    m_currentAlbumText = GetLangText(kLangStrings, 24, QStringLiteral("Current album:"));
    m_imagesFoundText = GetLangText(kLangStrings, 25, QStringLiteral("ImagesFound:"));
    m_allDatabaseText = GetLangText(kLangStrings, 3100, QStringLiteral("All Database"));
    btnCancel->setText(GetLangText(kLangCaptions, 69, QStringLiteral("Cancel")));
}

int TfrmProcessSearch::Execute(const TSearchRequest &request)
{
    m_request = request;
    m_results.Clear();
    // Resetting the flag keeps a cancel from an earlier run from ending this one. exec returns the
    // code later passed to done.
    m_cancelled = false;
    return exec();
}

void TfrmProcessSearch::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    lblInfo1->setText(m_currentDirectoryText);
    lblCrrDir->clear();
    showFound(0);
    btnCancel->setEnabled(true);
    // The search starts once the window is on screen.
    BeginSearch->start();
}

void TfrmProcessSearch::BeginSearchTimer()
{
    BeginSearch->stop();
    // If the window is shown again while a search runs, no second thread is started.
    if (m_worker) {
        return;
    }
    // Cancel was pressed before the timer fired. btnCancelClick left the closing to this point
    // because the timer was still pending.
    if (m_cancelled) {
        done(mrCancel);
        return;
    }
    m_worker = std::make_unique<TSearchThread>(static_cast<ISearchHost &>(*this), m_request, m_cacheLock);
    m_worker->Start();
}

void TfrmProcessSearch::showFound(int found)
{
    lblInfo2->setText(m_imagesFoundText + QLatin1Char(' ') + QString::number(found));
}

void TfrmProcessSearch::SearchProgress(const TSearchProgress &progress)
{
    QString place = progress.Place;
    switch (progress.Where) {
    case TSearchProgress::Folder:
        lblInfo1->setText(m_currentDirectoryText);
        break;
    case TSearchProgress::Album:
        lblInfo1->setText(m_currentAlbumText);
        break;
    // The whole-database case keeps the album caption and shows the "All Database" text in place
    // of the place name.
    case TSearchProgress::AllDatabase:
        lblInfo1->setText(m_currentAlbumText);
        place = m_allDatabaseText;
        break;
    }
    // The end of a long path names the folder at hand: the middle gives way.
    lblCrrDir->setText(lblCrrDir->fontMetrics().elidedText(place, Qt::ElideMiddle, lblCrrDir->width()));
    lblCrrDir->setToolTip(place);
    showFound(progress.Found);
    emit ProgressShown(place, progress.Found);
}

void TfrmProcessSearch::SearchEnded()
{
    // Runs inside the thread's last synchronised call; the thread is joined once that call has returned.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Once the worker has been handled, any later queued call does nothing.
            if (!m_worker) {
                return;
            }
            m_worker->WaitFor();
            m_results = m_worker->TakeResults();
            const QString error = m_worker->Error();
            m_worker.reset();
            if (!error.isEmpty()) {
                QString text = GetLangText(kLangStrings, 3700, QStringLiteral("The search stopped with an error: %s"));
                // %s becomes the thread's error text, e.g. "disk full" gives "The search stopped
                // with an error: disk full". The dialog then ends with mrAbort.
                vimbrel::skin::showMessage(this, QMessageBox::Critical, text.replace(QStringLiteral("%s"), error));
                done(mrAbort);
                return;
            }
            // A search that ended after a cancel request still returns mrCancel, even though its
            // partial results have already been taken.
            done(m_cancelled ? mrCancel : mrOk);
        },
        Qt::QueuedConnection);
}

void TfrmProcessSearch::btnCancelClick()
{
    m_cancelled = true;
    btnCancel->setEnabled(false);
    if (m_worker) {
        // Only asked: the window closes when the search has stopped.
        m_worker->Terminate();
    } else if (!BeginSearch->isActive()) {
        done(mrCancel);
    }
}

void TfrmProcessSearch::reject()
{
    // Escape takes the same path as the Cancel button.
    btnCancelClick();
}

void TfrmProcessSearch::closeEvent(QCloseEvent *event)
{
    // The window stays open while the thread runs or the timer is pending; a close request becomes
    // a cancel request instead.
    if (m_worker || BeginSearch->isActive()) {
        event->ignore();
        btnCancelClick();
        return;
    }
    QDialog::closeEvent(event);
}
