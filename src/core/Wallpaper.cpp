/*
 * Sets a picture as the desktop wallpaper through a WallpaperBackend and puts back the settings
 * found before. SetWallpaper scales the picture with WallpaperTargetSize, saves it as a new PNG in
 * WallpaperFolder, reads the backend's current settings, keeps them as JSON in the registry and
 * then writes the new ones. RestoreWallpaper writes the kept settings back. Messages come from the
 * language file, with their English defaults registered here.
 */
#include "core/Wallpaper.h"

#include "core/Helpers.h"
#include "core/Language.h"
#include "platform/imaging/Imaging.h"
#include "platform/registry/Registry.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <algorithm>
#include <cmath>

using vimbrel::shell::WallpaperBackend;
using vimbrel::shell::WallpaperSettings;
using vimbrel::shell::WallpaperStyle;

namespace {

const LangTextTable kTexts {
    { kLangStrings, 2624, QStringLiteral("The picture %s cannot be read.") },
    { kLangStrings, 2625, QStringLiteral("The wallpaper picture cannot be written: %s") },
    { kLangStrings, 2626, QStringLiteral("The desktop did not take the wallpaper: %s") },
    { kLangStrings, 2627, QStringLiteral("This desktop gives programs no way to set its wallpaper.") },
};

const QString kDesktopKey = QStringLiteral("\\Control Panel\\Desktop");
const QString kPrevSettings = QStringLiteral("PrevVimbrelDesktop");
const QString kFilePrefix = QStringLiteral("Vimbrel Wallpaper ");

// Replaces every "%s" of the looked-up text with argument; the literal is the English default used
// when the language lacks the id.
QString withArgument(int id, const char *text, const QString &argument)
{
    return GetLangText(kLangStrings, id, QString::fromUtf8(text)).replace(QStringLiteral("%s"), argument);
}

// True when any setting value holds the folder as a path or as an encoded file URL, that is, when
// the desktop already shows one of the program's pictures.
bool mentionsWallpaperFolder(const WallpaperSettings &settings)
{
    const QString folder = WallpaperFolder();
    const QString folderUrl = QString::fromUtf8(QUrl::fromLocalFile(folder).toEncoded());
    return std::any_of(settings.begin(), settings.end(),
        [&](const auto &setting) { return setting.second.contains(folder) || setting.second.contains(folderUrl); });
}

// The settings as a compact JSON array of [key, value] pairs, in order, so that they fit one
// registry string.
QString settingsToText(const WallpaperSettings &settings)
{
    QJsonArray pairs;
    for (const auto &[key, value] : settings) {
        pairs.append(QJsonArray { key, value });
    }
    return QString::fromUtf8(QJsonDocument(pairs).toJson(QJsonDocument::Compact));
}

// Text that is not a JSON array gives no settings; a pair that lacks an element gets an empty key
// or value.
WallpaperSettings settingsFromText(const QString &text)
{
    WallpaperSettings settings;
    for (const QJsonValue &pair : QJsonDocument::fromJson(text.toUtf8()).array()) {
        settings.append({ pair.toArray().at(0).toString(), pair.toArray().at(1).toString() });
    }
    return settings;
}

// Deletes every file in the folder whose name starts with the prefix, except keep, which is
// compared as an absolute path.
void removeOldPictures(const QString &keep)
{
    const QDir folder(WallpaperFolder());
    for (const QFileInfo &old : folder.entryInfoList({ kFilePrefix + u"*"_qs }, QDir::Files)) {
        if (old.absoluteFilePath() != keep) {
            QFile::remove(old.absoluteFilePath());
        }
    }
}

} // namespace

QSize WallpaperTargetSize(QSize picture, WallpaperStyle style, QSize desktop, QSize primary)
{
    if (picture.isEmpty()) {
        return {};
    }
    if (style == WallpaperStyle::Stretched) {
        return desktop;
    }
    if (picture.width() <= desktop.width() && picture.height() <= desktop.height()) {
        return picture;
    }
    // Example: a 4000x1000 picture with a 1920x1080 desktop and primary screen, not stretched, is
    // too wide; the screen ratio 1.78 is below the picture's 4, so factor is 1920/4000 = 0.48 and
    // the result is 1920x480.
    const double screenRatio = double(primary.width()) / std::max(primary.height(), 1);
    const double pictureRatio = double(picture.width()) / picture.height();
    const double factor = screenRatio >= pictureRatio ? double(primary.height()) / picture.height()
                                                      : double(primary.width()) / picture.width();
    // A very long picture would round an edge to nothing.
    return { std::max(1, int(std::nearbyint(picture.width() * factor))),
        std::max(1, int(std::nearbyint(picture.height() * factor))) };
}

QString WallpaperFolder()
{
    return GetSpecialFolderPath(CSIDL_WINDOWS) + QStringLiteral("Wallpaper/");
}

QString SetWallpaper(
    const QString &fileName, WallpaperStyle style, WallpaperBackend &backend, QSize desktop, QSize primary)
{
    const QImage picture = vimbrel::imaging::load(fileName);
    if (picture.isNull()) {
        return withArgument(2624, "The picture %s cannot be read.", fileName);
    }
    const QSize target = WallpaperTargetSize(picture.size(), style, desktop, primary);
    const QImage scaled = picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A new name each time: desktops keep showing a picture they cached under an unchanged name.
    const QString wallpaper = WallpaperFolder() + kFilePrefix
        + QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmsszzz") + u".png"_qs;
    QString error;
    // When mkpath fails, or saving gives no message, the message names the file instead.
    if (!QDir().mkpath(WallpaperFolder()) || !vimbrel::imaging::save(wallpaper, scaled, {}, &error)) {
        return withArgument(2625, "The wallpaper picture cannot be written: %s", error.isEmpty() ? wallpaper : error);
    }
    // Read before anything is written, so that the settings can be kept; when they cannot be read,
    // the new picture file is deleted and nothing else has changed.
    const std::optional<WallpaperSettings> current = backend.read(&error);
    if (!current) {
        QFile::remove(wallpaper);
        return withArgument(2626, "The desktop did not take the wallpaper: %s", error);
    }
    vimbrel::registry::Registry registry;
    const bool keyOpen = registry.openKey(kDesktopKey, true);
    // Setting again keeps what was there before the program's first picture.
    if (keyOpen && !mentionsWallpaperFolder(*current)) {
        registry.writeString(kPrevSettings, settingsToText(*current));
        // The old registry values Wallpaper, WallpaperStyle and TileWallpaper are copied under
        // "PrevVimbrel" names next to the backend's settings.
        registry.writeString(u"PrevVimbrelWallpaper", registry.readString(u"Wallpaper"));
        registry.writeString(u"PrevVimbrelWallpaperStyle", registry.readString(u"WallpaperStyle"));
        registry.writeString(u"PrevVimbrelTileWallpaper", registry.readString(u"TileWallpaper"));
    }
    if (!backend.write(backend.compose(wallpaper, style), &error)) {
        QFile::remove(wallpaper);
        return withArgument(2626, "The desktop did not take the wallpaper: %s", error);
    }
    if (keyOpen) {
        registry.writeString(u"Wallpaper", wallpaper);
        // TileWallpaper is "1" only for tiled; WallpaperStyle is "2" for stretched and "0" for
        // centred and tiled.
        registry.writeString(u"TileWallpaper", style == WallpaperStyle::Tiled ? u"1"_qs : u"0"_qs);
        registry.writeString(u"WallpaperStyle", style == WallpaperStyle::Stretched ? u"2"_qs : u"0"_qs);
    }
    // Old pictures are removed only after the desktop took the new one, so a failure leaves the
    // picture shown before in place.
    removeOldPictures(wallpaper);
    return {};
}

QString RestoreWallpaper(WallpaperBackend &backend)
{
    vimbrel::registry::Registry registry;
    // The kept value is read but left in the registry; once restored, the settings no longer
    // mention the folder, so the next SetWallpaper keeps them again.
    if (!registry.openKeyReadOnly(kDesktopKey) || !registry.valueExists(kPrevSettings)) {
        return {};
    }
    const WallpaperSettings kept = settingsFromText(registry.readString(kPrevSettings));
    if (kept.isEmpty()) {
        return {};
    }
    QString error;
    if (!backend.write(kept, &error)) {
        return withArgument(2626, "The desktop did not take the wallpaper: %s", error);
    }
    return {};
}

QString WallpaperNotSupportedText()
{
    return GetLangText(kLangStrings, 2627, QStringLiteral("This desktop gives programs no way to set its wallpaper."));
}
