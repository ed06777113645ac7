/*
 * Checks the about dialog. Its title and version label follow a language file loaded at run time.
 * Its links pass web addresses to a replaceable opener and answer any other address with a modal
 * message. The fixture restores the default language and an empty opener after each test, so
 * neither carries over into later tests.
 */
#include "core/Language.h"
#include "dialogs/About.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class AboutTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        LoadLanguage(QString());
        SetWebAddressOpener({});
    }
};

} // namespace

TEST_F(AboutTest, ShowsTheVersionAndFollowsTheLanguage)
{
    TfrmAbout about { TWebAddresses {} };
    EXPECT_EQ(about.windowTitle(), "About Vimbrel");
    EXPECT_EQ(about.lblMain->text(), "Vimbrel Version: 1.9.0");
    const QString file = vimbrel::test::makeTempFolder(QStringLiteral("lang")) + "/Fr.lng";
    QFile lng(file);
    ASSERT_TRUE(lng.open(QIODevice::WriteOnly));
    // The file sets captions 62, 63 and 66, and their %s slots take the program name and version,
    // so "A propos de %s" becomes the expected title.
    lng.write("[Options]\nLangDesc=Fr\n[Captions]\n62=A propos de %s\n63=%s version %s\n66=Site :\n");
    lng.close();
    LoadLanguage(file);
    ApplyLanguageToAllForms();
    EXPECT_EQ(about.windowTitle(), "A propos de Vimbrel");
    EXPECT_EQ(about.lblMain->text(), "Vimbrel version 1.9.0");
    EXPECT_EQ(about.lblWebInfo->text(), "Site :");
}

TEST_F(AboutTest, LinksOpenOnlyWebAddressesAndSayWhenOneFails)
{
    TWebAddresses addresses;
    addresses.HomePage = QStringLiteral("https://example.org/vimbrel/");
    addresses.Facebook = QStringLiteral("file:///etc/passwd");
    TfrmAbout about { addresses };
    QList<QUrl> opened;
    SetWebAddressOpener([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    emit about.lblSite->linkActivated(about.lblSite->text());
    EXPECT_EQ(opened, QList<QUrl> { QUrl("https://example.org/vimbrel/") });

    // Not a web address: nothing opens and a message says so.
    QString said;
    // The message box is modal and blocks click(), so a zero-delay timer queued beforehand runs
    // inside its event loop, keeps the text and closes the box.
    QTimer::singleShot(0, [&said] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            said = box->text();
            box->done(QMessageBox::Ok);
        }
    });
    about.btnJoinUsOnFacebook->click();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(said, "file:///etc/passwd is not a web address.");
}
