#pragma once

#include <QString>

namespace vimbrel::registry {
class Registry;
}

namespace vimbrel::mainwindow {

// The interface language chosen at start.
struct StartupLanguage {
    QString folder; // as stored ("LanguagesPath"), else the program's "Languages/" folder; empty without settings
    QString file; // a name within folder; empty for the built-in English texts

    QString path() const { return file.isEmpty() ? QString() : folder + file; }
};

// The system's primary language as a Windows primary language id (English 9, French 12, ...); 0 when the
// language has no id in the table. From QLocale::system().
int SystemPrimaryLanguage();

// The language file that stands for a system's primary language id: English 9, French 12, Italian 16,
// Russian for 25, 34 and 35; empty for any other.
QString LanguageFileForPrimaryLanguage(int primaryLanguage);

// Reads "LanguagesPath" and "LanguageFile" of the settings key (creating the key). Without a stored file the
// system's primary language picks one, which is taken (and written back as "LanguageFile") only when it exists
// in the folder. The default folder is never written. Main thread, before any window but the splash exists.
StartupLanguage ChooseStartupLanguage(
    vimbrel::registry::Registry &registry, const QString &programFolder, int primaryLanguage);

} // namespace vimbrel::mainwindow
