/*
 * Connects the main window's help and web commands to their actions. The constructor enables the
 * four page and help actions and connects every action. It keeps About disabled until
 * SetAboutWindow supplies a dialog, and adds an F1 shortcut on the window. Web addresses go
 * through Open, which turns a failure into ErrorOccurred.
 */
#include "mainwindow/WindowCommands.h"

#include "core/Help.h"
#include "core/HelpTopics.h"

#include <QAction>
#include <QDialog>
#include <QShortcut>
#include <QWidget>

namespace {

QString page(std::string_view name)
{
    // The length is passed explicitly because a string_view need not end in a null character.
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

TWindowCommands::TWindowCommands(
    QWidget *window, const Actions &actions, const TWebAddresses &addresses, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_actions(actions)
    , m_addresses(addresses)
{
    for (QAction *action : { actions.visitWebSite, actions.feedback, actions.joinOnFacebook, actions.helpContents }) {
        action->setEnabled(true);
    }
    actions.about->setEnabled(false);
    connect(actions.visitWebSite, &QAction::triggered, this, &TWindowCommands::aVisitWebSiteExecute);
    connect(actions.feedback, &QAction::triggered, this, &TWindowCommands::aFeedback2Execute);
    connect(actions.joinOnFacebook, &QAction::triggered, this, &TWindowCommands::aJoinOnFacebookExecute);
    connect(actions.helpContents, &QAction::triggered, this, &TWindowCommands::aHelpContentsExecute);
    connect(actions.about, &QAction::triggered, this, &TWindowCommands::aAboutExecute);
    // The window's own key: its controls never take F1.
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), window);
    f1->setObjectName(QStringLiteral("scHelp"));
    // The window context lets F1 fire whenever the window is active, whichever child has focus.
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, &TWindowCommands::FormKeyUp);
}

void TWindowCommands::SetAboutWindow(QDialog *about)
{
    m_about = about;
    // Passing null disables About again.
    m_actions.about->setEnabled(about != nullptr);
}

void TWindowCommands::Open(const QString &address)
{
    QString error;
    if (!OpenWebAddress(address, &error)) {
        emit ErrorOccurred(error);
    }
}

void TWindowCommands::aVisitWebSiteExecute()
{
    Open(m_addresses.HomePage);
}

void TWindowCommands::aFeedback2Execute()
{
    Open(m_addresses.Support);
}

void TWindowCommands::aJoinOnFacebookExecute()
{
    Open(m_addresses.Facebook);
}

void TWindowCommands::aHelpContentsExecute()
{
    ShowHtmlHelp(m_window, page(HelpTopics::kWelcome));
}

void TWindowCommands::FormKeyUp()
{
    ShowHtmlHelp(m_window, page(HelpTopics::kUserInterface));
}

void TWindowCommands::aAboutExecute()
{
    // m_about is a QPointer, so a destroyed dialog reads as null and the command does nothing.
    if (m_about) {
        m_about->exec();
    }
}
