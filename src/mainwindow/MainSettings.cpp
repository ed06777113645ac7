/*
 * Holds every setting with its default and moves it to and from the registry. read opens the main
 * key, creating it when missing, and lets each value present there overwrite its field, so the
 * defaults survive for absent values; it then loads three string lists from their own subkeys.
 * write stores all fields under the main key, keeps going past failed writes, rewrites the lists
 * and flushes. Derived getters turn stored numbers into a texture edge, a thread priority and a
 * language folder.
 */
#include "mainwindow/MainSettings.h"

#include "platform/registry/Registry.h"

#include <algorithm>

namespace vimbrel::mainwindow {

// Every field keeps its in-class default except the catalogue path; dataFolder must end with a
// separator, because the file name is appended directly.
MainSettings MainSettings::defaults(const QString &dataFolder)
{
    MainSettings s;
    s.DataBaseFileName = dataFolder + QStringLiteral("Base.fdb");
    return s;
}

// An empty stored path means the default folder under the program folder; the stored value itself
// stays empty.
QString MainSettings::languagesFolder(const QString &programFolder) const
{
    return LanguagesPath.isEmpty() ? programFolder + QStringLiteral("Languages/") : LanguagesPath;
}

int MainSettings::thumbQualityEdge() const
{
    // Out-of-range qualities are clamped to the table: 7 gives index 5 and 2048, -1 gives 64, and
    // the default 2 gives 256.
    const int index = std::clamp(ThumbQuality, 0, int(kThumbQualityEdges.size()) - 1);
    return kThumbQualityEdges[std::size_t(index)];
}

QThread::Priority MainSettings::loadingThreadPriority() const
{
    switch (LoadingPriority) {
    case 0:
        return QThread::LowestPriority;
    case 1:
        return QThread::LowPriority;
    case 2:
        return QThread::NormalPriority;
    case 3:
        return QThread::HighPriority;
    // Every other value, including negative ones, gives the highest priority.
    default:
        return QThread::HighestPriority;
    }
}

namespace {

using vimbrel::registry::Registry;
using vimbrel::registry::ValueType;

// Each read keeps the current value when the value is missing or of another type.
void readBool(const Registry &r, const char *name, bool &value)
{
    value = r.readBool(QString::fromLatin1(name), value);
}

void readInt(const Registry &r, const char *name, int &value)
{
    value = r.readInteger(QString::fromLatin1(name), value);
}

void readByte(const Registry &r, const char *name, std::uint8_t &value)
{
    // The stored integer is cut to its low byte, so a stored 300 reads as 44.
    value = static_cast<std::uint8_t>(r.readInteger(QString::fromLatin1(name), value));
}

void readString(const Registry &r, const char *name, QString &value)
{
    value = r.readString(QString::fromLatin1(name), value);
}

// The values of a subkey in the order the registry lists their names; empty when the subkey is missing.
// Leaves the registry at the root.
QStringList readList(Registry &r, const char *key)
{
    QStringList list;
    // Every value is read as a string in the order valueNames lists it; a missing subkey leaves
    // the list empty.
    if (r.openKeyReadOnly(QString::fromLatin1(key))) {
        for (const QString &name : r.valueNames()) {
            list.append(r.readString(name));
        }
    }
    // The key is closed even when opening failed, so the next read starts from the root.
    r.closeKey();
    return list;
}

} // namespace

void MainSettings::read(Registry &r)
{
    // With the key opened or created, each value present replaces its field; when it cannot be
    // opened, every field keeps its value and only the lists are read.
    if (r.openKey(QString::fromLatin1(kKey), true)) {
        readString(r, "DataBaseFileName", DataBaseFileName);
        readBool(r, "AutoUpdateOnStart", AutoUpdateOnStart);
        // A ProgState that does not decode is removed from the registry and State keeps its value;
        // a missing one changes nothing.
        if (r.valueExists(u"ProgState")) {
            const auto state = ProgState::decode(r.readBinaryData(u"ProgState"));
            if (state) {
                State = *state;
            } else {
                r.deleteValue(u"ProgState");
            }
        }
        readBool(r, "AntialiasingThumbEnabled", AntialiasingThumbEnabled);
        readBool(r, "AntialiasingTextEnabled", AntialiasingTextEnabled);
        readBool(r, "ShowHalo", ShowHalo);
        readBool(r, "ShowCaptionsText", ShowCaptionsText);
        readBool(r, "ShowTypeCaptionsText", ShowTypeCaptionsText);
        readBool(r, "SmoothThumb", SmoothThumb);
        readInt(r, "CapRValue", CapRValue);
        readInt(r, "CapGValue", CapGValue);
        readInt(r, "CapBValue", CapBValue);
        readInt(r, "HaloRValue", HaloRValue);
        readInt(r, "HaloGValue", HaloGValue);
        readInt(r, "HaloBValue", HaloBValue);
        readInt(r, "ThumbQuality", ThumbQuality);
        readInt(r, "CashSize", CashSize);
        readString(r, "CapFontName", CapFontName);
        readString(r, "LanguagesPath", LanguagesPath);
        readString(r, "LanguageFile", LanguageFile);
        readString(r, "CrrSelection", CrrSelection);
        readInt(r, "SelectionType", SelectionType);
        // Only a binary value is taken, and at most four bytes are copied: a two-byte value sets
        // bold and italic and leaves underline and strike-out as they were.
        if (r.dataType(u"CapFontStyle") == ValueType::Binary) {
            const QByteArray style = r.readBinaryData(u"CapFontStyle");
            for (int i = 0; i < int(CapFontStyle.size()) && i < style.size(); ++i) {
                CapFontStyle[std::size_t(i)] = static_cast<std::uint8_t>(style[i]);
            }
        }
        readInt(r, "LoadingPriority", LoadingPriority);
        readInt(r, "ShowAnimation", ShowAnimation);
        readBool(r, "ConfirmDelete", ConfirmDelete);
        readBool(r, "UseRecycleBin", UseRecycleBin);
        readByte(r, "CategoryDel", CategoryDel);
        readBool(r, "CategoryUseRecycleBin", CategoryUseRecycleBin);
        readByte(r, "SearchDel", SearchDel);
        readBool(r, "SearchUseRecycleBin", SearchUseRecycleBin);
        readByte(r, "ImageBoardDel", ImageBoardDel);
        readBool(r, "ImageBoardUseRecycleBin", ImageBoardUseRecycleBin);
        readBool(r, "AutoSaveEXIF", AutoSaveEXIF);
        readBool(r, "AutoSaveIPTC", AutoSaveIPTC);
        readInt(r, "LastInfoTab", LastInfoTab);
        readInt(r, "ThumbSize", ThumbSize);
        readBool(r, "AutoRotateByEXIFInfo", AutoRotateByEXIFInfo);
        readInt(r, "FoldersSortVal", FoldersSortVal);
        readInt(r, "AlbumsSortVal", AlbumsSortVal);
        readInt(r, "TimeLineSortVal", TimeLineSortVal);
        readInt(r, "SearchSortVal", SearchSortVal);
        readBool(r, "Is3DViewVisible", Is3DViewVisible);
        r.closeKey();
    }
    // The lists are read from their absolute subkey paths, outside the main key, and replace the
    // current lists even when empty.
    History = readList(r, kHistoryKey);
    Vals0 = readList(r, kAspectKey);
    DataBaseNames = readList(r, kDatabaseNamesKey);
}

// Returns false at once when the main key cannot be opened or created; otherwise every value is
// attempted.
bool MainSettings::write(Registry &r) const
{
    if (!r.openKey(QString::fromLatin1(kKey), true)) {
        return false;
    }
    bool ok = r.writeBinaryData(u"ProgState", State.encode());
    const auto writeBool
        = [&](const char *name, bool value) { ok = r.writeBool(QString::fromLatin1(name), value) && ok; };
    const auto writeInt
        = [&](const char *name, int value) { ok = r.writeInteger(QString::fromLatin1(name), value) && ok; };
    const auto writeString
        = [&](const char *name, const QString &value) { ok = r.writeString(QString::fromLatin1(name), value) && ok; };
    writeBool("AutoUpdateOnStart", AutoUpdateOnStart);
    writeBool("AntialiasingThumbEnabled", AntialiasingThumbEnabled);
    writeBool("AntialiasingTextEnabled", AntialiasingTextEnabled);
    writeBool("ShowHalo", ShowHalo);
    writeBool("ShowCaptionsText", ShowCaptionsText);
    writeBool("ShowTypeCaptionsText", ShowTypeCaptionsText);
    writeBool("SmoothThumb", SmoothThumb);
    writeInt("CapRValue", CapRValue);
    writeInt("CapGValue", CapGValue);
    writeInt("CapBValue", CapBValue);
    writeInt("HaloRValue", HaloRValue);
    writeInt("HaloGValue", HaloGValue);
    writeInt("HaloBValue", HaloBValue);
    writeInt("ThumbQuality", ThumbQuality);
    writeInt("CashSize", CashSize);
    writeString("CapFontName", CapFontName);
    writeBool("Is3DViewVisible", Is3DViewVisible);
    writeString("DataBaseFileName", DataBaseFileName);
    writeInt("LoadingPriority", LoadingPriority);
    writeInt("ShowAnimation", ShowAnimation);
    // An empty languages path is left unwritten, so the default folder is never stored.
    if (!LanguagesPath.isEmpty()) {
        writeString("LanguagesPath", LanguagesPath);
    }
    writeString("LanguageFile", LanguageFile);
    // The four style flags are written as four raw bytes, the layout read expects.
    QByteArray style(int(CapFontStyle.size()), '\0');
    for (std::size_t i = 0; i < CapFontStyle.size(); ++i) {
        style[int(i)] = static_cast<char>(CapFontStyle[i]);
    }
    ok = r.writeBinaryData(u"CapFontStyle", style) && ok;
    writeString("CrrSelection", CrrSelection);
    writeInt("SelectionType", SelectionType);
    writeBool("ConfirmDelete", ConfirmDelete);
    writeBool("UseRecycleBin", UseRecycleBin);
    // The one-byte delete choices are stored as integers.
    writeInt("CategoryDel", CategoryDel);
    writeBool("CategoryUseRecycleBin", CategoryUseRecycleBin);
    writeInt("SearchDel", SearchDel);
    writeBool("SearchUseRecycleBin", SearchUseRecycleBin);
    writeInt("ImageBoardDel", ImageBoardDel);
    writeBool("ImageBoardUseRecycleBin", ImageBoardUseRecycleBin);
    writeBool("AutoSaveEXIF", AutoSaveEXIF);
    writeBool("AutoSaveIPTC", AutoSaveIPTC);
    writeInt("LastInfoTab", LastInfoTab);
    writeInt("ThumbSize", ThumbSize);
    writeBool("AutoRotateByEXIFInfo", AutoRotateByEXIFInfo);
    writeInt("FoldersSortVal", FoldersSortVal);
    writeInt("AlbumsSortVal", AlbumsSortVal);
    writeInt("TimeLineSortVal", TimeLineSortVal);
    writeInt("SearchSortVal", SearchSortVal);
    // Each list is written through writeNumberedList under its own name.
    ok = r.writeNumberedList(u"History", History) && ok;
    ok = r.writeNumberedList(u"Vals0", Vals0) && ok;
    ok = r.writeNumberedList(u"DataBaseNames", DataBaseNames) && ok;
    r.closeKey();
    // The flush runs even after a failed write, and its failure also makes the result false.
    return r.flush() && ok;
}

} // namespace vimbrel::mainwindow
