#pragma once

#include "mainwindow/ProgState.h"

#include <QString>
#include <QStringList>
#include <QThread>

#include <array>
#include <cstdint>

namespace vimbrel::registry {
class Registry;
}

namespace vimbrel::mainwindow {

// Every persistent setting of the program, with its default. Read once when the main window is created and
// written once when it is destroyed; nothing is written while the program runs. Main thread only.
struct MainSettings {
    // The settings key and its subkeys.
    static constexpr const char *kKey = "\\Software\\Kestrane\\Vimbrel";
    static constexpr const char *kHistoryKey = "\\Software\\Kestrane\\Vimbrel\\History";
    static constexpr const char *kAspectKey = "\\Software\\Kestrane\\Vimbrel\\Vals0";
    static constexpr const char *kDatabaseNamesKey = "\\Software\\Kestrane\\Vimbrel\\DataBaseNames";

    // Edge of the thumbnail texture for each "ThumbQuality".
    static constexpr std::array<int, 6> kThumbQualityEdges { 64, 128, 256, 512, 1024, 2048 };

    QString DataBaseFileName; // default: the data folder + "Base.fdb"
    bool AutoUpdateOnStart = true;
    ProgState State;
    bool AntialiasingThumbEnabled = true;
    bool AntialiasingTextEnabled = true;
    bool ShowHalo = true;
    bool ShowCaptionsText = true;
    bool ShowTypeCaptionsText = true;
    bool SmoothThumb = true;
    int CapRValue = 255, CapGValue = 255, CapBValue = 255;
    int HaloRValue = 255, HaloGValue = 255, HaloBValue = 255;
    int ThumbQuality = 2;
    int CashSize = 100;
    QString CapFontName = QStringLiteral("Arial");
    // As stored; empty when the value is absent, so that the default folder is never written back.
    QString LanguagesPath;
    QString LanguageFile;
    QString CrrSelection;
    int SelectionType = 0; // 0 folder tree, 1 album tree
    std::array<std::uint8_t, 4> CapFontStyle { 0, 0, 0, 0 }; // bold, italic, underline, strike-out
    int LoadingPriority = 2;
    int ShowAnimation = 0; // 0 none, 1 "Aero", 2 "Fading"
    bool ConfirmDelete = true;
    bool UseRecycleBin = true;
    std::uint8_t CategoryDel = 0; // 0 ask, 1 from the place only, 2 from disk
    bool CategoryUseRecycleBin = true;
    std::uint8_t SearchDel = 0;
    bool SearchUseRecycleBin = true;
    std::uint8_t ImageBoardDel = 0;
    bool ImageBoardUseRecycleBin = true;
    bool AutoSaveEXIF = true;
    bool AutoSaveIPTC = true;
    int LastInfoTab = 0; // 0 Summary, 1 EXIF, 2 IPTC
    int ThumbSize = 120;
    bool AutoRotateByEXIFInfo = false;
    int FoldersSortVal = 0, AlbumsSortVal = 0, TimeLineSortVal = 0, SearchSortVal = 0;
    bool Is3DViewVisible = false;

    QStringList History; // FolderHistory: destinations of copy and move
    QStringList Vals0; // AspectValues: "width:height"
    QStringList DataBaseNames; // catalogue files used before

    // The defaults, with the catalogue in dataFolder (which ends with "/").
    static MainSettings defaults(const QString &dataFolder);

    // The folder of the language files: the stored one, else programFolder + "Languages/".
    QString languagesFolder(const QString &programFolder) const;
    // The texture edge for ThumbQuality; out-of-range indexes take the nearest table entry.
    int thumbQualityEdge() const;
    // The loader thread's priority on the five-step scale: 0 lowest .. 2 normal .. anything above 3 the top one.
    QThread::Priority loadingThreadPriority() const;

    // Reads every value that exists (each missing one, or one of another type, keeps its value here) and the
    // three subkeys. The key is created when missing. A "ProgState" that is not exactly 52 bytes long is
    // deleted and the layout kept.
    void read(vimbrel::registry::Registry &registry);
    // Writes every value and rewrites the three subkeys whole. False when the key cannot be opened or written.
    bool write(vimbrel::registry::Registry &registry) const;

    bool operator==(const MainSettings &) const = default;
};

} // namespace vimbrel::mainwindow
