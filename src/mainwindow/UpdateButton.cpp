/*
 * Drives a status-bar tool button through the states of the update check. A click starts or
 * cancels a check, or opens the download address. The checker's OnVersion and OnError signals move
 * the state on. Enter and Leave events, caught by an event filter, switch between a resting text
 * and a hover text that tells what a click would do. All texts come from m_texts, filled from
 * language strings 500 to 507 with kEnglish as the defaults.
 */
#include "mainwindow/UpdateButton.h"

#include "core/Helpers.h"
#include "core/Language.h"
#include "core/UpdateCheck.h"
#include "core/WebAddresses.h"

#include <QEvent>
#include <QToolButton>

namespace {

// Index i is the default for string 500 + i; ShowUpdateButtonText relies on this order.
constexpr const char *kEnglish[8] = { "Checking...", "Check for update", "Error while checking!",
    "You have latest version", "Available version:", "Cancel checking", "Download Now!", "Check again" };

} // namespace

TUpdateButton::TUpdateButton(QToolButton *button, QObject *parent)
    : QObject(parent)
    , m_button(button)
{
    m_button->setAutoRaise(true);
    m_button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_button->installEventFilter(this);
    // The button stays hidden until SetChecker hands in a checker.
    m_button->hide();
    connect(m_button, &QToolButton::clicked, this, &TUpdateButton::btnCheckClick);
    ApplyLanguage();
}

void TUpdateButton::SetChecker(TUpdatingThread *checker)
{
    // Only this object's connections to the old checker are cut; the old checker's other receivers
    // keep theirs.
    if (m_checker) {
        m_checker->disconnect(this);
    }
    m_checker = checker;
    // A new checker always starts Idle, even if the old one was in the middle of a check.
    m_state = Idle;
    ShowUpdateButtonText(m_over);
    m_button->setVisible(checker != nullptr);
    if (checker) {
        connect(checker, &TUpdatingThread::OnVersion, this, &TUpdateButton::UpdateVersionReceived);
        connect(checker, &TUpdatingThread::OnError, this, &TUpdateButton::UpdateCheckFailed);
    }
}

void TUpdateButton::ApplyLanguage()
{
    for (int i = 0; i < 8; ++i) {
        m_texts[i] = GetLangText(kLangStrings, 500 + i, QString::fromLatin1(kEnglish[i]));
    }
    ShowUpdateButtonText(m_over);
}

void TUpdateButton::ShowUpdateButtonText(bool pointerOver)
{
    // Maps a string id to its slot; for example, 505 reads m_texts[5].
    const auto t = [this](int id) { return m_texts[id - 500]; };
    QString text;
    switch (m_state) {
    case Idle:
        text = t(501);
        break;
    case Checking:
        text = pointerOver ? t(505) : t(500);
        break;
    case UpToDate:
        text = pointerOver ? t(507) : t(503);
        break;
    case NewerVersion:
        // At rest on a found version, the text reads "Available version: " followed by the
        // checker's version text; if the checker is gone, the text ends after the space.
        text = pointerOver ? t(506) : t(504) + u' ' + (m_checker ? m_checker->VersionText() : QString());
        break;
    case Failed:
        text = pointerOver ? t(507) : t(502);
        break;
    }
    m_button->setText(text);
}

void TUpdateButton::btnCheckClick()
{
    if (!m_checker) {
        return;
    }
    switch (m_state) {
    case Idle:
    case UpToDate:
    case Failed:
        // If Resume refuses, the state and the text stay as they were.
        if (m_checker->Resume()) {
            m_state = Checking;
            // The text of a running check, whether or not the pointer rests on the button.
            ShowUpdateButtonText(false);
        }
        break;
    case Checking:
        m_checker->Cancel();
        m_state = Idle;
        ShowUpdateButtonText(m_over);
        break;
    case NewerVersion:
        // The state stays NewerVersion, so a later click tries the address again.
        if (!m_checker->DownloadURL().isEmpty()) {
            QString error;
            if (!OpenWebAddress(m_checker->DownloadURL(), &error)) {
                emit ErrorOccurred(error);
            }
        }
        break;
    }
}

void TUpdateButton::btnCheckMouseEnter()
{
    m_over = true;
    ShowUpdateButtonText(true);
}

void TUpdateButton::btnCheckMouseLeave()
{
    m_over = false;
    ShowUpdateButtonText(false);
}

void TUpdateButton::UpdateCheckFailed()
{
    // Answers that arrive after a cancel, when the state is Idle, are ignored.
    if (m_state != Checking) {
        return;
    }
    m_state = Failed;
    ShowUpdateButtonText(m_over);
}

void TUpdateButton::UpdateVersionReceived()
{
    if (m_state != Checking || !m_checker) {
        return;
    }
    // An older version on the server is never offered.
    m_state
        = CompareVersions(m_checker->VersionText(), QString::fromLatin1(kProgramVersion)) > 0 ? NewerVersion : UpToDate;
    ShowUpdateButtonText(m_over);
}

bool TUpdateButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_button) {
        if (event->type() == QEvent::Enter) {
            btnCheckMouseEnter();
        } else if (event->type() == QEvent::Leave) {
            btnCheckMouseLeave();
        }
    }
    // The base result is returned, so Enter and Leave still reach the button itself.
    return QObject::eventFilter(watched, event);
}
