#include "core/Helpers.h"
#include "core/Language.h"
#include "core/MetadataTables.h"

#include <gtest/gtest.h>

// The English file shipped for translators holds every default the program knows, with the same text. A binary
// of its own, so that texts looked up by other tests do not count as defaults.
TEST(EnglishLanguageFile, HoldsEveryCompiledInDefault)
{
    LoadSizeUnitTexts();
    LoadExifUnitTexts();
    const QString path = QStringLiteral(VIMBREL_ENGLISH_LNG);
    if (qEnvironmentVariableIsSet("VIMBREL_WRITE_ENGLISH_LNG")) {
        vimbrel::registry::IniFile file;
        file.setText(LangDefaults::englishFileText());
        file.setFileName(path);
        ASSERT_TRUE(file.save());
    }
    const vimbrel::registry::IniFile file(path);
    EXPECT_EQ(file.readString(u"Options", u"LangDesc"), u"English");
    const QStringList missing = LangDefaults::missingFrom(file);
    EXPECT_TRUE(missing.isEmpty()) << "English.lng lacks or differs in: " << missing.join(u' ').toStdString()
                                   << "; run this test with VIMBREL_WRITE_ENGLISH_LNG=1 to write it anew";
}
