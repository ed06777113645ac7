#include "mainwindow/StartupLanguage.h"

#include "mainwindow/MainSettings.h"
#include "platform/registry/Registry.h"

#include <QFileInfo>

namespace vimbrel::mainwindow {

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

StartupLanguage ChooseStartupLanguage(vimbrel::registry::Registry &registry, const QString &programFolder,
    int primaryLanguage)
{
    StartupLanguage choice;
    if (!registry.openKey(QString::fromLatin1(MainSettings::kKey), true)) {
        return choice;
    }
    choice.folder = registry.readString(u"LanguagesPath", programFolder + QStringLiteral("Languages/"));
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
