/*
 * Loads a language file and serves its texts by section and id, falling back to the English
 * default each call supplies. LoadLanguage decodes the file, stores it as an immutable IniFile
 * behind g_file and emits LanguageLoaded. GetLangText takes the pointer under g_fileMutex and
 * reads the file unlocked, so a lookup from another thread sees either the old file or the new
 * one. Each default passed in goes into a shared table, which LangDefaults turns into an English
 * file or compares with a translation. Registered windows apply the language in a fixed class
 * order, then in registration order.
 */
#include "core/Language.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

// The numeric charset of the loaded file; 0 when no file is loaded or when the file's CharSet is
// unknown.
std::uint8_t LangCharset = 0;

namespace {

using vimbrel::registry::IniFile;

std::mutex g_fileMutex; // guards g_file
// Null while no language is loaded and during a load, so lookups then return their defaults.
std::shared_ptr<const IniFile> g_file;

// Indexed by the section value itself.
constexpr QStringView kSectionNames[] = { u"Captions", u"Hints", u"Strings" };

struct CharsetEntry {
    const char *ident;
    int value;
    const char *codec;
};

// The font character sets a language file may name, and the code page of each.
constexpr CharsetEntry kCharsets[] = {
    { "ANSI_CHARSET", 0, "windows-1252" },
    { "DEFAULT_CHARSET", 1, "windows-1252" },
    { "SYMBOL_CHARSET", 2, "windows-1252" },
    { "MAC_CHARSET", 77, "macintosh" },
    { "SHIFTJIS_CHARSET", 128, "Shift_JIS" },
    { "HANGEUL_CHARSET", 129, "windows-949" },
    { "HANGUL_CHARSET", 129, "windows-949" },
    { "JOHAB_CHARSET", 130, "ibm-1361" },
    { "GB2312_CHARSET", 134, "GBK" },
    { "CHINESEBIG5_CHARSET", 136, "Big5" },
    { "GREEK_CHARSET", 161, "windows-1253" },
    { "TURKISH_CHARSET", 162, "windows-1254" },
    { "VIETNAMESE_CHARSET", 163, "windows-1258" },
    { "HEBREW_CHARSET", 177, "windows-1255" },
    { "ARABIC_CHARSET", 178, "windows-1256" },
    { "BALTIC_CHARSET", 186, "windows-1257" },
    { "RUSSIAN_CHARSET", 204, "windows-1251" },
    { "THAI_CHARSET", 222, "windows-874" },
    { "EASTEUROPE_CHARSET", 238, "windows-1250" },
    { "OEM_CHARSET", 255, "IBM437" },
};

bool isValidUtf8(const QByteArray &bytes)
{
    // Stateless decoding reports an error for any invalid or truncated sequence; pure ASCII counts
    // as valid UTF-8 and takes the first path.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

std::shared_ptr<const IniFile> readLanguageFile(const QString &fileName)
{
    auto file = std::make_shared<IniFile>();
    QFile input(fileName);
    if (!input.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened yields an empty file rather than null, so every lookup then
        // falls back to its default.
        return file;
    }
    const QByteArray bytes = input.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF") || isValidUtf8(bytes)) {
        file->setBytes(bytes);
        return file;
    }
    // The identifiers are ASCII: read "CharSet" from a Latin-1 reading, then decode in its code page.
    IniFile probe;
    // Latin-1 maps every byte to a character, so the ASCII section and key names read correctly
    // whatever the real code page.
    QStringDecoder latin1(QStringDecoder::Latin1);
    probe.setBytes(bytes, latin1);
    // An unknown ident gives -1, for which CharsetCodec returns windows-1252.
    const int charset = CharsetFromIdent(probe.readString(u"Options", u"CharSet", QStringLiteral("ANSI_CHARSET")));
    QStringDecoder decoder(CharsetCodec(charset));
    // A code page that Qt cannot decode on this system falls back to windows-1252.
    if (!decoder.isValid()) {
        decoder = QStringDecoder("windows-1252");
    }
    file->setBytes(bytes, decoder);
    return file;
}

// Registered windows, in registration order.
struct WindowEntry {
    QString className;
    ILanguageWindow *window;
};
// A function-local static, so registration from static initializers in other files finds the list
// already built.
std::vector<WindowEntry> &windows()
{
    static std::vector<WindowEntry> list;
    return list;
}

std::mutex g_defaultsMutex; // guards defaults()
// A map ordered by section and then id, so all() returns the texts in that order.
std::map<std::pair<int, int>, QString> &defaults()
{
    static std::map<std::pair<int, int>, QString> table;
    return table;
}

QString fileFormOfCaption(QString text)
{
    // The inverse of the conversion GetLangText applies to captions: a line break becomes the two
    // characters backslash and n.
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return text;
}

// What a text reads as once written into a file: captions in their escaped form, other sections on one line.
QString fileFormOf(int section, const QString &text)
{
    if (section == kLangCaptions) {
        return fileFormOfCaption(text);
    }
    QString single = text;
    // "a\r\nb" becomes "a  b", with two spaces.
    single.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return single;
}

} // namespace

QString FormatLangText(QStringView text, const QStringList &args)
{
    QString result;
    result.reserve(text.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Both %s and %d take the next argument in order: "%s Help" with { "Vimbrel" } gives
        // "Vimbrel Help". A placeholder without an argument gives nothing, extra arguments go
        // unused, and a % followed by any other character stays as written.
        if (text[i] == u'%' && i + 1 < text.size() && (text[i + 1] == u's' || text[i + 1] == u'd')) {
            if (next < args.size()) {
                result += args[next];
            }
            // Placeholders are counted even past the end of args, so later ones stay empty rather
            // than reusing an argument.
            ++next;
            ++i;
            continue;
        }
        result += text[i];
    }
    return result;
}

int CharsetFromIdent(QStringView ident)
{
    for (const CharsetEntry &entry : kCharsets) {
        // Case-insensitive, so "ansi_charset" also matches.
        if (ident.compare(QLatin1String(entry.ident), Qt::CaseInsensitive) == 0) {
            return entry.value;
        }
    }
    return -1;
}

const char *CharsetCodec(int charset)
{
    for (const CharsetEntry &entry : kCharsets) {
        // The first match wins; 129 is listed twice with the same code page.
        if (entry.value == charset) {
            return entry.codec;
        }
    }
    return "windows-1252";
}

std::shared_ptr<const IniFile> LangIniFile()
{
    std::lock_guard lock(g_fileMutex);
    return g_file;
}

void LoadLanguage(const QString &fileName)
{
    {
        std::lock_guard lock(g_fileMutex);
        // The old file is dropped first, so texts read while the new file loads come from the
        // defaults.
        g_file.reset();
    }
    if (fileName.isEmpty()) {
        // An empty name means English: defaults only and charset 0, and listeners still hear
        // LanguageLoaded.
        LangCharset = 0;
        emit TLanguageEvents::instance().LanguageLoaded();
        return;
    }
    auto file = readLanguageFile(fileName);
    // CharSet is read from the decoded file, after readLanguageFile chose the code page.
    const int charset = CharsetFromIdent(file->readString(u"Options", u"CharSet", QStringLiteral("ANSI_CHARSET")));
    LangCharset = static_cast<std::uint8_t>(charset < 0 ? 0 : charset);
    {
        std::lock_guard lock(g_fileMutex);
        g_file = std::move(file);
    }
    // Emitted after g_file is set, so handlers such as the size-unit reload read the new texts.
    emit TLanguageEvents::instance().LanguageLoaded();
}

TLanguageEvents &TLanguageEvents::instance()
{
    static TLanguageEvents events;
    return events;
}

QString GetLangText(int section, const QString &id, const QString &defaultText, bool convert)
{
    bool numeric = false;
    const int number = id.toInt(&numeric);
    // Only ids written plainly are recorded: "012" is another key than "12".
    if (numeric && QString::number(number) == id) {
        LangDefaults::add(section, number, defaultText);
    }
    if (section < kLangCaptions || section > kLangStrings) {
        return defaultText;
    }
    const auto file = LangIniFile();
    if (!file) {
        return defaultText;
    }
    // A missing key gives defaultText.
    QString text = file->readString(kSectionNames[section], id, defaultText);
    if (section == kLangCaptions && convert) {
        // The match is case-insensitive, so "\N" and "\T" also convert.
        text.replace(QLatin1String("\\n"), QLatin1String("\n"), Qt::CaseInsensitive);
        text.replace(QLatin1String("\\t"), QLatin1String("\t"), Qt::CaseInsensitive);
    }
    return text;
}

QString GetLangText(int section, int id, const QString &defaultText, bool convert)
{
    return GetLangText(section, QString::number(id), defaultText, convert);
}

QString GetLangText(const LangText &text)
{
    return GetLangText(text.section, text.id, text.text);
}

const QStringList &LanguageWindowOrder()
{
    // Windows of these classes get the language first, in this order, before any others.
    static const QStringList order {
        QStringLiteral("TfrmAbout"),
        QStringLiteral("TdrkCopyForm"),
        QStringLiteral("TfrmDark"),
        QStringLiteral("TfrmOptions"),
        QStringLiteral("TfrmMessage"),
        QStringLiteral("TfrmCopyMoveTo"),
        QStringLiteral("TfrmProcessSearch"),
        QStringLiteral("TdlgCategories"),
        QStringLiteral("TdlgFileTypes"),
        QStringLiteral("TdlgSpecDimensions"),
        QStringLiteral("TdlgSpecSizes"),
        QStringLiteral("TdlgSpecDates"),
        QStringLiteral("TfrmEditExternal"),
        QStringLiteral("TfrmExternalProg"),
        QStringLiteral("TfrmEdit"),
        QStringLiteral("TfrmNavigator"),
        QStringLiteral("TfrmPrint"),
        QStringLiteral("TfrmZoomPrint"),
        QStringLiteral("TfrmProcess"),
        QStringLiteral("TfrmScanner"),
        QStringLiteral("TfrmAspectRatio"),
        QStringLiteral("TfrmShadowParams"),
        QStringLiteral("TfrmTextEdit"),
        QStringLiteral("TfrmZoom"),
        QStringLiteral("TfrmFullscreen"),
        QStringLiteral("TfrmSelectBase"),
        QStringLiteral("TfrmConfirm"),
        QStringLiteral("TfrmImport"),
        QStringLiteral("TfrmImportMass"),
        QStringLiteral("TfrmImportTWain"),
        QStringLiteral("TfrmImportWIA"),
        QStringLiteral("TfrmTemplates"),
        QStringLiteral("TfrmPeopleTagEditor"),
        QStringLiteral("TfrmAutoAlbums"),
    };
    return order;
}

void RegisterLanguageWindow(const QString &className, ILanguageWindow *window)
{
    if (window) {
        // Removing first keeps a window listed only once; registering it again moves it to the end
        // under the new class name.
        UnregisterLanguageWindow(window);
        windows().push_back({ className, window });
    }
}

void UnregisterLanguageWindow(ILanguageWindow *window)
{
    auto &list = windows();
    list.erase(std::remove_if(list.begin(), list.end(), [window](const WindowEntry &e) { return e.window == window; }),
        list.end());
}

void ApplyLanguageToAllForms()
{
    // A copy: a language routine may register or unregister windows.
    const std::vector<WindowEntry> list = windows();
    const QStringList &order = LanguageWindowOrder();
    for (const QString &name : order) {
        for (const WindowEntry &entry : list) {
            if (entry.className == name) {
                entry.window->ApplyLanguage();
            }
        }
    }
    // Windows of classes not in the list follow in registration order.
    for (const WindowEntry &entry : list) {
        if (!order.contains(entry.className)) {
            entry.window->ApplyLanguage();
        }
    }
}

void LangDefaults::add(int section, int id, const QString &text)
{
    std::lock_guard lock(g_defaultsMutex);
    // try_emplace keeps the first text recorded for a key; a later, different default for the same
    // section and id is ignored.
    defaults().try_emplace({ section, id }, text);
}

QList<LangText> LangDefaults::all()
{
    std::lock_guard lock(g_defaultsMutex);
    QList<LangText> list;
    for (const auto &[key, text] : defaults()) {
        list.append({ key.first, key.second, text });
    }
    return list;
}

QString LangDefaults::englishFileText()
{
    IniFile file;
    // The Options keys come first, then the three sections; defaults outside those sections are
    // skipped.
    file.writeString(u"Options", u"LangDesc", QStringLiteral("English"));
    file.writeString(u"Options", u"CharSet", QStringLiteral("ANSI_CHARSET"));
    for (const LangText &text : all()) {
        if (text.section >= kLangCaptions && text.section <= kLangStrings) {
            file.writeString(
                kSectionNames[text.section], QString::number(text.id), fileFormOf(text.section, text.text));
        }
    }
    return file.text();
}

QStringList LangDefaults::missingFrom(const IniFile &file)
{
    QStringList missing;
    for (const LangText &text : all()) {
        if (text.section < kLangCaptions || text.section > kLangStrings) {
            continue;
        }
        const QString id = QString::number(text.id);
        const QStringView section = kSectionNames[text.section];
        // Compares with the file form, so a caption whose line break is written as "\n" in the
        // file counts as present; a key whose text differs from the English default is reported as
        // well, as "Captions/12".
        if (!file.valueExists(section, id) || file.readString(section, id) != fileFormOf(text.section, text.text)) {
            missing.append(section.toString() + QLatin1Char('/') + id);
        }
    }
    return missing;
}

LangTextTable::LangTextTable(std::initializer_list<LangText> texts)
{
    for (const LangText &text : texts) {
        // Runs when the table is constructed, usually during static initialization, so the
        // defaults are known before any text is requested.
        LangDefaults::add(text.section, text.id, text.text);
    }
}
