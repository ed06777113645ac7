#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QTextBrowser;
class QToolButton;

// The help: HTML pages of ours in the folder "help" beside the program, shown offline in a help window of ours, so
// that help needs neither a browser nor a network and its links stay within the pages. Main thread.

// The folder of the help pages, ending with "/": the program folder's "help/" unless set.
QString HelpFolder();
void SetHelpFolder(const QString &folder);
// True when the help folder holds the contents page.
bool HtmlHelpAvailable();
// The file of a page name ("Welcome_to_Vimbrel" gives ".../help/Welcome_to_Vimbrel.htm").
QString HelpPageFile(QStringView page);
// Shows a page in the help window, raised, near parent. A missing help folder or page is said once in a message
// box per run (later requests return false quietly). False when the page was not shown.
bool ShowHtmlHelp(QWidget *parent, const QString &page);

// The help window: the page with back, forward and contents buttons. Links to other pages stay in the window;
// http and https links open in the desktop's browser. One for the process, made on first use.
class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget *parent = nullptr);
    // The window every help request uses.
    static THelpWindow &instance();
    void ShowPage(const QString &file);
    QTextBrowser *Browser() const { return m_browser; }

private:
    QTextBrowser *m_browser;
    QToolButton *m_back;
    QToolButton *m_forward;
    QToolButton *m_contents;
};
