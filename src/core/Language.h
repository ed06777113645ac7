#pragma once

#include "platform/registry/IniFile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <memory>

// Interface language: the loaded language file, the text lookup, and the windows that re-apply their texts.
// Loading and applying run on the main thread; lookups may run on any thread (a lookup holds its own reference
// to the file, so a concurrent load never frees what it reads).

// Section numbers of GetLangText.
inline constexpr int kLangCaptions = 0;
inline constexpr int kLangHints = 1;
inline constexpr int kLangStrings = 2;

// The font character set of the loaded language (0, the ANSI set, when none is loaded); fonts ignore it here,
// it names the code page a language file that is not UTF-8 is decoded in. Main thread.
extern std::uint8_t LangCharset;

// The loaded language file, or null when none is loaded.
std::shared_ptr<const vimbrel::registry::IniFile> LangIniFile();

// Says when a language file was loaded (or dropped), so that texts kept outside any window follow it. Main thread.
class TLanguageEvents : public QObject {
    Q_OBJECT
public:
    static TLanguageEvents &instance();
signals:
    void LanguageLoaded();
};

// Drops the current file; loads the named one (a missing file gives an empty set of texts) and sets LangCharset
// from "CharSet" in "Options". An empty name loads nothing and sets LangCharset to 0. A file that is valid UTF-8
// (with or without a byte-order mark) is read as UTF-8, any other in the code page its "CharSet" names.
// LanguageLoaded follows.
void LoadLanguage(const QString &fileName);

// The text of an id (decimal, as written in the file) in section 0 "Captions", 1 "Hints" or 2 "Strings", else the
// default; a key with an empty value gives the empty text. With convert, in captions only, "\n" becomes a line
// break and then "\t" a tab (letter case aside). Every call also records the default (see LangDefaults).
QString GetLangText(int section, const QString &id, const QString &defaultText, bool convert = false);
QString GetLangText(int section, int id, const QString &defaultText, bool convert = false);

// Fills the "%s" and "%d" markers of a text in turn with args, in one pass: an argument is never read for markers,
// a marker past the last argument becomes empty and arguments past the last marker are dropped. Language texts
// that carry a marker ("%s Home Page") go through here, so a translation that lacks the marker or repeats it
// cannot garble the text or take another argument's place.
QString FormatLangText(QStringView text, const QStringList &args);

// The character-set value of a "CharSet" identifier ("RUSSIAN_CHARSET" is 204); -1 when it is not one.
int CharsetFromIdent(QStringView ident);
// The code page of a character-set value as a decoder name ("windows-1251"); windows-1252 for unknown values.
const char *CharsetCodec(int charset);

// A window whose texts follow the interface language. It registers under its class name; its ApplyLanguage sets
// its fonts' character set and its texts and does nothing else. Main thread.
class ILanguageWindow {
public:
    virtual ~ILanguageWindow() = default;
    virtual void ApplyLanguage() = 0;
};

// A registered window stays registered until it unregisters (its destructor must do so).
void RegisterLanguageWindow(const QString &className, ILanguageWindow *window);
void UnregisterLanguageWindow(ILanguageWindow *window);

// Runs the language routine of every registered window in the program's window order; windows of other names
// follow in the order they registered.
void ApplyLanguageToAllForms();
// The window order used above.
const QStringList &LanguageWindowOrder();

// The English default of every text the program looks up: registered by tables (LangTextTable) and by every
// GetLangText call. The English language file is generated from it.
struct LangText {
    int section = 0;
    int id = 0;
    QString text;
};

// The text of a table entry in the current language, its English default otherwise.
QString GetLangText(const LangText &text);

namespace LangDefaults {
// Records a default; the first text recorded for a section and id stays.
void add(int section, int id, const QString &text);
// Every recorded default, by section then id.
QList<LangText> all();
// The content of the English language file: "Options" with "LangDesc" and "CharSet", then every default by
// section and id; line breaks and tabs of captions are written as "\n" and "\t".
QString englishFileText();
// The recorded defaults that the file lacks or gives another text, as "Section/id" entries.
QStringList missingFrom(const vimbrel::registry::IniFile &file);
} // namespace LangDefaults

// Registers a table of defaults when constructed (a static object next to the code that uses the texts).
struct LangTextTable {
    LangTextTable(std::initializer_list<LangText> texts);
};
