/*
 * Chooses the interface language file at start-up. SystemPrimaryLanguage turns the system locale's
 * language into a numeric primary language id, and LanguageFileForPrimaryLanguage turns that id
 * into a file name. ChooseStartupLanguage prefers the folder and file stored under the settings
 * key. Only when no file is stored does it fall back to that file name, and then only if the file
 * exists on disk; it writes the name back, so later starts read it from the settings.
 */
#include "mainwindow/StartupLanguage.h"

#include "mainwindow/MainSettings.h"
#include "platform/registry/Registry.h"

#include <QFileInfo>
#include <QLocale>

namespace vimbrel::mainwindow {

int SystemPrimaryLanguage()
{
    struct Pair {
        QLocale::Language language;
        int id;
    };
    // Searched in order, and the first match wins; a language listed nowhere gives 0. For example,
    // a French system locale matches the 0x0c entry and returns 12.
    static constexpr Pair kIds[] = { { QLocale::Arabic, 0x01 }, { QLocale::Bulgarian, 0x02 },
        { QLocale::Catalan, 0x03 }, { QLocale::Chinese, 0x04 }, { QLocale::Czech, 0x05 }, { QLocale::Danish, 0x06 },
        { QLocale::German, 0x07 }, { QLocale::Greek, 0x08 }, { QLocale::English, 0x09 }, { QLocale::Spanish, 0x0a },
        { QLocale::Finnish, 0x0b }, { QLocale::French, 0x0c }, { QLocale::Hebrew, 0x0d }, { QLocale::Hungarian, 0x0e },
        { QLocale::Icelandic, 0x0f }, { QLocale::Italian, 0x10 }, { QLocale::Japanese, 0x11 },
        { QLocale::Korean, 0x12 }, { QLocale::Dutch, 0x13 }, { QLocale::NorwegianBokmal, 0x14 },
        { QLocale::Polish, 0x15 }, { QLocale::Portuguese, 0x16 }, { QLocale::Romanian, 0x18 },
        { QLocale::Russian, 0x19 }, { QLocale::Croatian, 0x1a }, { QLocale::Slovak, 0x1b }, { QLocale::Albanian, 0x1c },
        { QLocale::Swedish, 0x1d }, { QLocale::Thai, 0x1e }, { QLocale::Turkish, 0x1f }, { QLocale::Indonesian, 0x21 },
        { QLocale::Ukrainian, 0x22 }, { QLocale::Belarusian, 0x23 }, { QLocale::Slovenian, 0x24 },
        { QLocale::Estonian, 0x25 }, { QLocale::Latvian, 0x26 }, { QLocale::Lithuanian, 0x27 } };
    const QLocale::Language language = QLocale::system().language();
    for (const Pair &pair : kIds) {
        if (pair.language == language) {
            return pair.id;
        }
    }
    return 0;
}

// Several ids can share one file: 25, 34 and 35 (the Russian, Ukrainian and Belarusian entries of
// the table above) all give Russian.lng.
QString LanguageFileForPrimaryLanguage(int primaryLanguage)
{
    switch (primaryLanguage) {
    case 9:
        return QStringLiteral("English.lng");
    case 12:
        return QStringLiteral("French.lng");
    case 16:
        return QStringLiteral("Italian.lng");
    case 25:
    case 34:
    case 35:
        return QStringLiteral("Russian.lng");
    default:
        return {};
    }
}

StartupLanguage ChooseStartupLanguage(
    vimbrel::registry::Registry &registry, const QString &programFolder, int primaryLanguage)
{
    StartupLanguage choice;
    // When the key cannot be opened, both fields stay empty, so path() is empty and the built-in
    // English texts are used.
    if (!registry.openKey(QString::fromLatin1(MainSettings::kKey), true)) {
        return choice;
    }
    // The default is appended directly, so programFolder is expected to end in a separator:
    // "/opt/app/" gives "/opt/app/Languages/".
    choice.folder = registry.readString(u"LanguagesPath", programFolder + QStringLiteral("Languages/"));
    // A stored value wins even when it is empty, and it is not checked on disk here; only a
    // missing value lets the system language choose.
    if (registry.valueExists(u"LanguageFile")) {
        choice.file = registry.readString(u"LanguageFile");
    } else {
        const QString candidate = LanguageFileForPrimaryLanguage(primaryLanguage);
        if (!candidate.isEmpty() && QFileInfo(choice.folder + candidate).isFile()) {
            choice.file = candidate;
            registry.writeString(u"LanguageFile", candidate);
        }
    }
    registry.closeKey();
    return choice;
}

} // namespace vimbrel::mainwindow
