/*
 * Tests the language layer, which reads an INI-style language file and looks up texts by section
 * and id, falling back to the caller's default. The tests cover lookup rules, escape conversion,
 * choosing the code page from the file's CharSet or from UTF-8 content, and calling registered
 * windows in a fixed order. They also check the EXIF unit texts read from the Strings section and
 * the English file generated from the registered defaults. The loaded language is process-wide
 * state, so the fixture loads an empty path after each test.
 */
#include "core/Language.h"
#include "core/Helpers.h"
#include "core/MetadataTables.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

QString writeLanguage(const QByteArray &bytes)
{
    // The counter gives each written file its own name, so a later load never reads a file left
    // over from an earlier case.
    static int counter = 0;
    const QString path
        = vimbrel::test::makeTempFolder(QStringLiteral("lang")) + QStringLiteral("/lang%1.lng").arg(counter++);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

class LanguageTest : public ::testing::Test {
protected:
    // Loading an empty path resets the global language state, so texts and charset never carry
    // into the next test.
    void TearDown() override { LoadLanguage(QString()); }
};

// A window that notes when its language routine ran.
class RecordingWindow : public ILanguageWindow {
public:
    RecordingWindow(QString name, QStringList &log)
        : m_name(std::move(name))
        , m_log(log)
    {
        // Registration in the constructor and removal in the destructor make the object's lifetime
        // decide when ApplyLanguageToAllForms can reach it.
        RegisterLanguageWindow(m_name, this);
    }
    ~RecordingWindow() override { UnregisterLanguageWindow(this); }
    // FormatFileSize(1) uses the byte unit from Strings/13, so the log also shows which language
    // was loaded when the window ran.
    void ApplyLanguage() override { m_log.append(m_name + QLatin1Char(':') + FormatFileSize(1)); }

private:
    QString m_name;
    QStringList &m_log;
};

} // namespace

TEST_F(LanguageTest, WithoutAFileEveryTextIsItsDefault)
{
    LoadLanguage(QString());
    EXPECT_EQ(LangIniFile(), nullptr);
    EXPECT_EQ(LangCharset, 0);
    // A default is returned exactly as passed; with no file loaded, its "\n" escape is not
    // converted.
    EXPECT_EQ(GetLangText(kLangCaptions, QStringLiteral("1"), QStringLiteral("Open\\nfile"), true), u"Open\\nfile");

    // A missing file still gives a language object, but every lookup falls back to its default.
    LoadLanguage(vimbrel::test::makeTempFolder() + QStringLiteral("/missing.lng"));
    ASSERT_NE(LangIniFile(), nullptr);
    EXPECT_EQ(LangCharset, 0);
    EXPECT_EQ(GetLangText(kLangStrings, 13, QStringLiteral("b")), u"b");
}

TEST_F(LanguageTest, LooksTextsUpBySectionAndDecimalId)
{
    // An unknown CharSet name leaves the charset at 0.
    LoadLanguage(writeLanguage("[Options]\nLangDesc=Test\nCharSet=NO_SUCH_CHARSET\n"
                               "[captions]\n1=Line one\\nline two\\N\\tend\n2=\n012=padded\n"
                               "[Hints]\n1=Hint\\nkept\n"
                               "[Strings]\n1=String\\nkept\n"));
    EXPECT_EQ(LangCharset, 0);
    const struct {
        int section;
        const char *id;
        bool convert;
        const char16_t *expected;
    } cases[] = {
        { kLangCaptions, "1", true, u"Line one\nline two\n\tend" },
        { kLangCaptions, "1", false, u"Line one\\nline two\\N\\tend" },
        { kLangCaptions, "2", true, u"" }, // present but empty: not the default
        { kLangCaptions, "12", false, u"default" }, // "012" is another key
        { kLangCaptions, "012", false, u"padded" },
        { kLangCaptions, "99", false, u"default" },
        { kLangHints, "1", true, u"Hint\\nkept" },
        { kLangStrings, "1", true, u"String\\nkept" },
        { 3, "1", false, u"default" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GetLangText(c.section, QString::fromLatin1(c.id), QStringLiteral("default"), c.convert),
            QString::fromUtf16(c.expected))
            << c.section << "/" << c.id;
    }
}

TEST_F(LanguageTest, DecodesEightBitFilesInTheirCodePageAndUtf8AsUtf8)
{
    // "Файл" in windows-1251.
    LoadLanguage(writeLanguage("[Options]\r\nLangDesc=Russian\r\nCharSet=RUSSIAN_CHARSET\r\n"
                               "[Captions]\r\n1=\xD4\xE0\xE9\xEB\r\n"));
    // Each CharSet name maps to a charset number (204 and 238 below), and that number chooses the
    // code page used to decode the file.
    EXPECT_EQ(LangCharset, 204);
    EXPECT_EQ(GetLangText(kLangCaptions, 1, QString()), QString::fromUtf8("Файл"));

    // "Plik" with "ł" in windows-1250.
    LoadLanguage(writeLanguage("[Options]\nCharSet=EASTEUROPE_CHARSET\n[Captions]\n1=Pli\xB3k\n"));
    EXPECT_EQ(LangCharset, 238);
    EXPECT_EQ(GetLangText(kLangCaptions, 1, QString()), QString::fromUtf8("Pliłk"));

    // UTF-8 wins over the named code page, with or without a byte-order mark.
    for (const QByteArray &bom : { QByteArray(), QByteArray("\xEF\xBB\xBF") }) {
        // The charset number still follows CharSet, but the text decodes as UTF-8, so Cyrillic and
        // CJK characters both survive.
        LoadLanguage(writeLanguage(bom + "[Options]\nCharSet=RUSSIAN_CHARSET\n[Captions]\n1=Файл 中\n"));
        EXPECT_EQ(LangCharset, 204);
        EXPECT_EQ(GetLangText(kLangCaptions, 1, QString()), QString::fromUtf8("Файл 中"));
    }

    // A Western file without "CharSet" is windows-1252.
    LoadLanguage(writeLanguage("[Captions]\n1=Caf\xE9 \x80\n"));
    EXPECT_EQ(LangCharset, 0);
    EXPECT_EQ(GetLangText(kLangCaptions, 1, QString()), QString::fromUtf8("Café €"));
}

TEST_F(LanguageTest, ApplyingRunsWindowsInProgramOrderWithTheLoadedSizeUnits)
{
    LoadLanguage(writeLanguage("[Strings]\n13=B\n"));
    QStringList log;
    {
        // Windows register in one order but must run in the program's fixed order; a name the
        // order does not know runs last.
        RecordingWindow extra(QStringLiteral("TSomethingNew"), log);
        RecordingWindow dark(QStringLiteral("TfrmDark"), log);
        RecordingWindow copy(QStringLiteral("TdrkCopyForm"), log);
        RecordingWindow about(QStringLiteral("TfrmAbout"), log);
        ApplyLanguageToAllForms();
    }
    EXPECT_EQ(log,
        (QStringList { QStringLiteral("TfrmAbout:1 B"), QStringLiteral("TdrkCopyForm:1 B"),
            QStringLiteral("TfrmDark:1 B"), QStringLiteral("TSomethingNew:1 B") }));
    // Unregistered windows are not called again.
    log.clear();
    // Leaving the block destroyed the windows, which took them off the list, so nothing is logged
    // now.
    ApplyLanguageToAllForms();
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(LanguageTest, ExifUnitTextsFollowTheLanguage)
{
    // A key that is present but empty gives an empty unit text, as with Iso, while an absent key
    // keeps the English default, as with Meters.
    LoadLanguage(writeLanguage("[Strings]\n43=sek\n85=\n"));
    LoadExifUnitTexts();
    EXPECT_EQ(ExifUnitTexts.Seconds, u"sek");
    EXPECT_EQ(ExifUnitTexts.Iso, QString());
    EXPECT_EQ(ExifUnitTexts.Meters, u"meters");
    LoadLanguage(QString());
    LoadExifUnitTexts();
    EXPECT_EQ(ExifUnitTexts.Iso, u"ISO");
}

TEST_F(LanguageTest, GeneratedEnglishFileWritesCaptionBreaksEscaped)
{
    // A second default for the same section and id is ignored, so the first text is the one
    // written and compared.
    LangDefaults::add(kLangCaptions, 900001, QStringLiteral("Two\nlines\tand a tab"));
    LangDefaults::add(kLangCaptions, 900001, QStringLiteral("a second default for the same id is ignored"));
    vimbrel::registry::IniFile generated;
    generated.setText(LangDefaults::englishFileText());
    EXPECT_EQ(generated.readString(u"Options", u"LangDesc"), u"English");
    EXPECT_EQ(generated.readString(u"Captions", u"900001"), u"Two\\nlines\\tand a tab");
    // missingFrom lists section/id pairs whose text differs from the default, not only pairs that
    // are absent.
    EXPECT_TRUE(LangDefaults::missingFrom(generated).isEmpty());
    generated.writeString(u"Captions", u"900001", QStringLiteral("other"));
    EXPECT_TRUE(LangDefaults::missingFrom(generated).contains(QStringLiteral("Captions/900001")));

    // Loaded as a language, the escaped caption reads as the default again.
    const QString path = writeLanguage(LangDefaults::englishFileText().toUtf8());
    LoadLanguage(path);
    // Loading the generated file and converting its escapes gives back the original line break and
    // tab.
    EXPECT_EQ(GetLangText(kLangCaptions, 900001, QString(), true), u"Two\nlines\tand a tab");
}
