#include "core/Helpers.h"
#include "core/Language.h"
#include "core/MetadataTables.h"
#include "mainwindow/DarkMain.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/SelectBase.h"
#include "mainwindow/Splash.h"
#include "platform/registry/IniFile.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

#include <array>

// The English file shipped for translators holds every text of the program: the tables of the linked libraries
// (linked whole, so a table registers even where nothing here calls its code) and every text the windows look
// up in their language routines, menus and tooltips included. A binary of its own, so that texts looked up by
// other tests do not count as defaults.

namespace {

using vimbrel::registry::IniFile;

// Makes every window of the program with English texts and runs the language routines of them all.
void recordEveryWindowText()
{
    vimbrel::registry::Registry registry;
    registry.deleteKey(QString::fromLatin1(vimbrel::mainwindow::MainSettings::kKey));
    // A catalogue the settings name, so that the main window starts instead of asking for one; the window
    // itself never opens it.
    const QString catalogue = vimbrel::test::makeTempFolder(QStringLiteral("cat")) + "/photos.fdb";
    QFile file(catalogue);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    registry.openKey(QString::fromLatin1(vimbrel::mainwindow::MainSettings::kKey), true);
    registry.writeString(u"DataBaseFileName", catalogue);
    registry.closeKey();
    registry.flush();

    TfrmSplash splash(nullptr, nullptr, 0);
    TfrmSelectBase selectBase;
    TfrmDark dark(&splash, &selectBase);
    ASSERT_FALSE(dark.StartupStopped());
    ApplyLanguageToAllForms();
    LoadSizeUnitTexts();
    LoadExifUnitTexts();
}

// The texts of the file's Captions, Hints and Strings that no default of the program has, as "Section/id".
QStringList staleIn(const IniFile &file)
{
    const std::array<QString, 3> sections { QStringLiteral("Captions"), QStringLiteral("Hints"),
        QStringLiteral("Strings") };
    QSet<QString> known;
    for (const LangText &text : LangDefaults::all()) {
        if (text.section >= kLangCaptions && text.section <= kLangStrings) {
            known.insert(sections[static_cast<std::size_t>(text.section)] + u'/' + QString::number(text.id));
        }
    }
    QStringList stale;
    for (const QString &section : sections) {
        for (const QString &key : file.keys(section)) {
            if (!known.contains(section + u'/' + key)) {
                stale.append(section + u'/' + key);
            }
        }
    }
    return stale;
}

} // namespace

TEST(EnglishLanguageFile, HoldsEveryTextOfTheProgramAndNoOther)
{
    recordEveryWindowText();
    if (HasFatalFailure()) {
        return;
    }
    const QString path = QStringLiteral(VIMBREL_ENGLISH_LNG);
    if (qEnvironmentVariableIsSet("VIMBREL_WRITE_ENGLISH_LNG")) {
        IniFile file;
        file.setText(LangDefaults::englishFileText());
        file.setFileName(path);
        ASSERT_TRUE(file.save());
    }
    const IniFile file(path);
    EXPECT_EQ(file.readString(u"Options", u"LangDesc"), u"English");
    const QString hint = QStringLiteral("; run this test with VIMBREL_WRITE_ENGLISH_LNG=1 to write it anew");
    const QStringList missing = LangDefaults::missingFrom(file);
    EXPECT_TRUE(missing.isEmpty()) << "English.lng lacks or differs in: " << (missing.join(u' ') + hint).toStdString();
    const QStringList stale = staleIn(file);
    EXPECT_TRUE(stale.isEmpty()) << "English.lng holds texts the program no longer has: "
                                 << (stale.join(u' ') + hint).toStdString();
}
