#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// Days since 1899-12-30 in local wall time; the fraction is the time of day.
using TDateTime = double;

// The 28 picture extensions, upper case without the dot, in table order.
inline constexpr int kPictureExtensionCount = 28;
extern const std::array<QStringView, kPictureExtensionCount> PictureExtensions;

// Per picture extension, in table order: "Vimbrel BMP Image", ... and "Vimbrel.bmp", ...; built once, read-only.
extern const QStringList AssocDescriptions;
extern const QStringList AssocProgIDs;

// The product's name and its version, shown in every language.
inline constexpr char kProductName[] = "Vimbrel";
inline constexpr char kProgramVersion[] = "1.9.0";

// Process-wide values set by the main window at start (main thread, before any worker starts).
extern QString ProgramFolder; // the executable's folder, ending with "/"
extern QString DataFolder; // documents + "Kestrane/Vimbrel/"
extern QString DatabaseFile; // the catalogue file
extern QString LanguagesPath; // the folder of the language files, ending with "/"
extern QString LanguageFile; // the language file's name within LanguagesPath
extern QString CaptionFontName; // font of the 3D captions

// Clears the process-wide strings above (shut-down).
void ClearProcessValues();

// "1023 b", "1.0 Kb", "1.5 Mb": one decimal with the locale's decimal separator (QLocale(), the system's unless a
// default was set) and no digit grouping; negative sizes count as small. Safe from any thread.
QString FormatFileSize(std::int64_t size);
// Reads the size-unit texts from the current language (Strings 13 to 15); runs whenever a language is loaded.
void LoadSizeUnitTexts();

// The last-write time as local time to whole seconds; 0 for a missing file or a folder.
TDateTime GetFileModifiedDate(const QString &fileName);
// A modification time in seconds since the epoch as GetFileModifiedDate gives it (local time, whole seconds).
TDateTime FileDateOfSeconds(std::int64_t secondsSinceEpoch);
// The size of a file; 0 for a folder; -1 when nothing of that name exists. 64-bit, so big files are not wrapped.
std::int64_t GetFileSizeByName(const QString &fileName);
// The text after the last dot, at most 100 characters, upper case; empty when the last of ".", "/", "\" and ":"
// in the name is not a dot.
QString GetUpperExt(QStringView fileName);

// Shell special-folder ids the program asks for.
inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
inline constexpr int CSIDL_APPDATA = 0x001a;
inline constexpr int CSIDL_WINDOWS = 0x0024;
inline constexpr int CSIDL_MYPICTURES = 0x0027;
// The folder's path ending with "/" (the Windows folder is $XDG_DATA_HOME/Kestrane/Vimbrel/); empty for an
// unknown id or when the desktop names no such folder.
QString GetSpecialFolderPath(int folderId);

// One glyph's metrics in the 3D view's outline font, filled by the font builder (main thread).
struct TGlyphMetricsFloat {
    float BlackBoxX = 0;
    float BlackBoxY = 0;
    float GlyphOriginX = 0;
    float GlyphOriginY = 0;
    float CellIncX = 0;
    float CellIncY = 0;
};
inline constexpr int kGlyphMetricsCount = 299; // character codes 0 to 298
extern std::array<TGlyphMetricsFloat, kGlyphMetricsCount> GlyphMetrics;
// Sum of the characters' cell advances; characters beyond the table add nothing.
double GetGLTextWidth(QStringView text);
// The largest black-box height of the characters; 0 for an empty text.
double GetGLTextHeight(QStringView text);

// Width and height from the file's header only (the imaging layer); 0, 0 when it cannot be read. Reentrant.
void GetImageDimensions(const QString &fileName, int &width, int &height);
// The picture decoded by the imaging layer (format found from the content, else from the extension), without
// the EXIF orientation applied; a null image when it cannot be read. Reentrant.
QImage LoadImageToBitmap(const QString &fileName);
