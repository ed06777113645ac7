#include "core/Helpers.h"
#include "core/Language.h"
#include "core/MetadataTables.h"

#include <gtest/gtest.h>

// The English file shipped for translators holds every default of the core, with the same text. A binary of its
// own, so that texts looked up by other tests do not count as defaults. The file holds the texts of the whole
// program, so only the test over the whole program (tests/app) writes it: a write from here would drop them.
TEST(EnglishLanguageFile, HoldsEveryCompiledInDefault)
{
    LoadSizeUnitTexts();
    LoadExifUnitTexts();
    const vimbrel::registry::IniFile file(QStringLiteral(VIMBREL_ENGLISH_LNG));
    EXPECT_EQ(file.readString(u"Options", u"LangDesc"), u"English");
    const QStringList missing = LangDefaults::missingFrom(file);
    EXPECT_TRUE(missing.isEmpty())
        << "English.lng lacks or differs in: " << missing.join(u' ').toStdString()
        << "; run vimbrel_app_langfile_tests with VIMBREL_WRITE_ENGLISH_LNG=1 to write it anew";
}
