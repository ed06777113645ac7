#pragma once

#include "core/WebAddresses.h"

#include <QObject>
#include <QPointer>

class QAction;
class QDialog;
class QWidget;

// The main window's small commands: the web pages, the help contents and F1, and the About window. Main thread.
class TWindowCommands : public QObject {
    Q_OBJECT
public:
    struct Actions {
        QAction *visitWebSite; // aVisitWebSite
        QAction *feedback; // aFeedback2
        QAction *joinOnFacebook; // aJoinOnFacebook
        QAction *helpContents; // aHelpContents
        QAction *about; // aAbout
    };
    // F1 anywhere in window opens the page about the main window.
    TWindowCommands(QWidget *window, const Actions &actions, const TWebAddresses &addresses, QObject *parent = nullptr);

    // The About window, shown modally by "About"; the command is disabled until one is given. Not owned.
    void SetAboutWindow(QDialog *about);
    const TWebAddresses &Addresses() const { return m_addresses; }

    void aVisitWebSiteExecute();
    void aFeedback2Execute();
    void aJoinOnFacebookExecute();
    void aHelpContentsExecute();
    void aAboutExecute();
    // F1 in the main window.
    void FormKeyUp();

signals:
    // An address could not be opened.
    void ErrorOccurred(const QString &message);

private:
    void Open(const QString &address);

    QWidget *m_window;
    Actions m_actions;
    TWebAddresses m_addresses;
    QPointer<QDialog> m_about;
};
