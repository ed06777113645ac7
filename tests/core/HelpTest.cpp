/*
 * Tests help. First, it checks that every topic in HelpTopics::kAll exists in the resource help
 * folder and that every relative .htm link resolves to a file. Then it checks that ShowHtmlHelp
 * opens a page in the THelpWindow singleton, and that with no help present it shows one message
 * box and afterwards fails without one.
 */
#include "core/Help.h"
#include "core/HelpTopics.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QString pageName(std::string_view page)
{
    // The string_view need not be null-terminated, so its size is passed explicitly.
    return QString::fromLatin1(page.data(), static_cast<qsizetype>(page.size()));
}

// Closes the next message box once its own loop runs; counts the boxes seen.
int g_messages = 0;
void dismissNextMessage()
{
    // A zero-length timer runs inside the modal box's own event loop, so it finds the box and
    // closes it. Otherwise the test would block waiting on the box.
    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            ++g_messages;
            box->done(QMessageBox::Ok);
        }
    });
}

} // namespace

TEST(Help, EveryPageTheProgramOpensExistsAndItsLinksLeadToPages)
{
    // The folder ends in a slash because link targets are appended to HelpFolder() directly.
    SetHelpFolder(vimbrel::test::resourceFolder() + QStringLiteral("/help/"));
    ASSERT_TRUE(HtmlHelpAvailable());
    // The character class rules out '#' and ':', so in-page anchors and links with a scheme are
    // skipped and only relative .htm links are checked.
    static const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+\\.htm)\""));
    for (std::string_view page : HelpTopics::kAll) {
        const QString file = HelpPageFile(pageName(page));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = link.globalMatch(text); m.hasNext();) {
            const QString target = m.next().captured(1);
            EXPECT_TRUE(QFile::exists(HelpFolder() + target))
                << file.toStdString() << " links to " << target.toStdString();
        }
    }
}

TEST(Help, ShowsAPageInTheHelpWindowAndSaysOnceWhenHelpIsMissing)
{
    SetHelpFolder(vimbrel::test::resourceFolder() + QStringLiteral("/help/"));
    ASSERT_TRUE(ShowHtmlHelp(nullptr, pageName(HelpTopics::kCopyMove)));
    THelpWindow &window = THelpWindow::instance();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.Browser()->toPlainText().contains(QStringLiteral("Copy to Folder")));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Copying and moving files - Vimbrel Help"));
    window.hide();

    SetHelpFolder(vimbrel::test::makeTempFolder(QStringLiteral("nohelp")));
    EXPECT_FALSE(HtmlHelpAvailable());
    g_messages = 0;
    dismissNextMessage();
    EXPECT_FALSE(ShowHtmlHelp(nullptr, pageName(HelpTopics::kWelcome)));
    EXPECT_EQ(g_messages, 1);
    // Said once: the next request fails quietly.
    dismissNextMessage();
    // The second request fails without showing a box, so the count stays at 1.
    EXPECT_FALSE(ShowHtmlHelp(nullptr, pageName(HelpTopics::kUserInterface)));
    EXPECT_EQ(g_messages, 1);
}
