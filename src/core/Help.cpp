/*
 * Finds the help pages on disk and shows them in one shared help window. ShowHtmlHelp maps a page
 * name to a file through HelpFolder and HelpPageFile. When that file is absent it warns once per
 * run; otherwise it hands the file to THelpWindow::instance, which loads it into its QTextBrowser.
 * The browser's own history drives the back and forward buttons, and the window handles every link
 * click itself to separate web links from local pages. g_helpFolder and g_missingSaid are the
 * state these functions share.
 */
#include "core/Help.h"

#include "core/Helpers.h"
#include "core/HelpTopics.h"
#include "core/Language.h"
#include "core/UiHelpers.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Empty means the default folder beside the program; SetHelpFolder stores any other value already
// ending with "/".
QString g_helpFolder;
// Set by the first missing page and never reset, so the warning box appears at most once per run.
bool g_missingSaid = false;

// Constructing the table records these English defaults with LangDefaults at start-up, so the
// generated English language file holds them before any help is shown.
const LangTextTable kTexts {
    { kLangCaptions, 3750, QStringLiteral("%s Help") },
    { kLangStrings, 3750, QStringLiteral("The help page %s cannot be found.") },
    { kLangHints, 3750, QStringLiteral("Back") },
    { kLangHints, 3751, QStringLiteral("Forward") },
};

} // namespace

QString HelpFolder()
{
    if (!g_helpFolder.isEmpty()) {
        return g_helpFolder;
    }
    // ProgramFolder already ends with "/", but applicationDirPath has no trailing slash, so one is
    // added only in that branch; both give a folder ending with "/".
    const QString program
        = ProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() + QLatin1Char('/') : ProgramFolder;
    return program + QStringLiteral("help/");
}

void SetHelpFolder(const QString &folder)
{
    // An empty folder resets to the default; "/opt/help" is stored as "/opt/help/", and
    // "/opt/help/" as it is.
    g_helpFolder = folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString HelpPageFile(QStringView page)
{
    return HelpFolder() + page.toString() + QStringLiteral(".htm");
}

bool HtmlHelpAvailable()
{
    // The name is built with its explicit length because a string_view need not end with a null
    // character.
    return QFileInfo::exists(HelpPageFile(
        QString::fromLatin1(HelpTopics::kWelcome.data(), static_cast<qsizetype>(HelpTopics::kWelcome.size()))));
}

bool ShowHtmlHelp(QWidget *parent, const QString &page)
{
    const QString file = HelpPageFile(page);
    // isFile also rejects a folder that happens to carry the page's file name.
    if (!QFileInfo(file).isFile()) {
        if (!g_missingSaid) {
            g_missingSaid = true;
            QMessageBox::warning(parent, QStringLiteral("Vimbrel"),
                FormatLangText(GetLangText(kLangStrings, 3750, QStringLiteral("The help page %s cannot be found.")),
                    { QDir::toNativeSeparators(file) }));
        }
        return false;
    }
    THelpWindow &window = THelpWindow::instance();
    window.ShowPage(file);
    if (!window.isVisible() && parent) {
        // Centres only a hidden window, so one the user has already placed stays put. With the
        // parent window at 100,100 sized 800x600 (centre 499,399) and the help window 760x560
        // (rect centre 379,279), the top-left lands at 120,120.
        window.move(parent->window()->geometry().center() - window.rect().center());
    }
    // Show, raise and activate together bring an already open window, possibly behind others, to
    // the front with focus.
    window.show();
    window.raise();
    window.activateWindow();
    return true;
}

THelpWindow::THelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(FormatLangText(GetLangText(kLangCaptions, 3750, QStringLiteral("%s Help")), { "Vimbrel" }));
    resize(760, 560);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    // Each button is a child of the window and goes into the bar in call order, so back, forward
    // and contents sit left to right before the stretch.
    const auto button = [this, bar](const char *name, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    m_back = button("btnBack", QStyle::SP_ArrowBack);
    m_forward = button("btnForward", QStyle::SP_ArrowForward);
    m_contents = button("btnContents", QStyle::SP_DirHomeIcon);
    bar->addStretch(1);
    m_back->setToolTip(GetLangText(kLangHints, 3750, QStringLiteral("Back")));
    m_forward->setToolTip(GetLangText(kLangHints, 3751, QStringLiteral("Forward")));
    m_contents->setToolTip(GetLangText(kLangCaptions, 583, QStringLiteral("Contents")));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("tbHelpPage"));
    // Links to the web go to the browser; pages of ours stay here.
    m_browser->setOpenLinks(false);
    m_browser->document()->setDocumentMargin(14);
    layout->addLayout(bar);
    layout->addWidget(m_browser, 1);
    // Both start disabled; from then on only the browser's backwardAvailable and forwardAvailable
    // signals set them.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    // The contents button loads the welcome page through ShowPage, so it joins the history and
    // Back returns to the page left.
    connect(m_contents, &QToolButton::clicked, this, [this] {
        ShowPage(HelpPageFile(
            QString::fromLatin1(HelpTopics::kWelcome.data(), static_cast<qsizetype>(HelpTopics::kWelcome.size()))));
    });
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        // The scheme is compared in lower case, so "HTTP" links also go to the desktop browser. A
        // link that is neither web, local file nor relative, such as mailto, is ignored.
        const QString scheme = url.scheme().toLower();
        if (scheme == u"http" || scheme == u"https") {
            QDesktopServices::openUrl(url);
        } else if (url.isLocalFile() || url.isRelative()) {
            // Local and relative links replace the page inside the window and join its history.
            m_browser->setSource(url);
        }
    });
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        // The page's HTML title names the window; a page without one gets the generic "%s Help"
        // caption.
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty()
                ? FormatLangText(GetLangText(kLangCaptions, 3750, QStringLiteral("%s Help")), { "Vimbrel" })
                : title);
    });
}

THelpWindow &THelpWindow::instance()
{
    // QPointer turns null when the window is destroyed, so the next call builds a fresh one
    // instead of returning a dangling reference.
    static QPointer<THelpWindow> window;
    if (!window) {
        window = new THelpWindow;
        // Closing only hides the window, keeping its page and history for the next request.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // The window has no parent to own it, so it is scheduled for deletion when the application
        // is about to quit.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QObject::deleteLater);
    }
    return *window;
}

void THelpWindow::ShowPage(const QString &file)
{
    // Loads through the browser, so the page joins its back and forward history.
    m_browser->setSource(QUrl::fromLocalFile(file));
}
