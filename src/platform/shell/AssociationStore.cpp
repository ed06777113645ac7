/*
 * Manages the picture extensions' default-application associations in the user's mimeapps.list,
 * and keeps what to restore in the classes hive. A fixed table maps each extension to a MIME type,
 * so all extensions of one type share one association. Each query loads mimeapps.list afresh.
 * registerExtension writes the desktop entry, the class key and the undo values, flushes the hive,
 * and only then changes the default. unregisterExtension reads the saved undo value back into
 * mimeapps.list.
 */
#include "platform/shell/AssociationStore.h"

#include "platform/registry/Registry.h"
#include "platform/shell/DesktopEntry.h"
#include "platform/shell/MimeAppsList.h"

#include <QCoreApplication>
#include <QFile>

#include <array>

namespace vimbrel::shell {

namespace {

// One table row: an upper-case extension without a dot and its MIME type. Both views point at
// string literals, which lets the table be constexpr.
struct ExtensionType {
    QStringView extension;
    QStringView mimeType;
};

// The names the shared MIME database gives these formats; extensions it does not know join the format's type.
constexpr std::array<ExtensionType, 28> kTypes { {
    { u"BMP", u"image/bmp" },
    { u"DIB", u"image/bmp" },
    { u"RLE", u"image/rle" },
    { u"JPG", u"image/jpeg" },
    { u"JPEG", u"image/jpeg" },
    { u"JPE", u"image/jpeg" },
    { u"PNG", u"image/png" },
    { u"GIF", u"image/gif" },
    { u"TIF", u"image/tiff" },
    { u"TIFF", u"image/tiff" },
    { u"FAX", u"image/g3fax" },
    { u"G3N", u"image/g3fax" },
    { u"G3F", u"image/g3fax" },
    { u"TGA", u"image/x-tga" },
    { u"TARGA", u"image/x-tga" },
    { u"VDA", u"image/x-tga" },
    { u"ICB", u"image/x-tga" },
    { u"VST", u"image/x-tga" },
    { u"PIX", u"image/x-tga" },
    { u"PCX", u"image/vnd.zbrush.pcx" },
    { u"PXM", u"image/x-portable-anymap" },
    { u"PPM", u"image/x-portable-pixmap" },
    { u"PGM", u"image/x-portable-graymap" },
    { u"PBM", u"image/x-portable-bitmap" },
    { u"JP2", u"image/jp2" },
    { u"J2K", u"image/x-jp2-codestream" },
    { u"JPC", u"image/x-jp2-codestream" },
    { u"J2C", u"image/x-jp2-codestream" },
} };

const QString kUndoClass = QStringLiteral("VimbrelUndoClass");

// The absolute key of an extension in the classes hive. The leading backslash makes Registry
// resolve it from the root, and upper-casing makes "jpg" and "JPG" share "\.JPG".
QString extensionKey(QStringView extension)
{
    return QStringLiteral("\\.") + extension.toString().toUpper();
}

// For example, "jpe" gives "\.JPE\VimbrelUndoClass".
QString undoKey(QStringView extension)
{
    return extensionKey(extension) + QLatin1Char('\\') + kUndoClass;
}

} // namespace

AssociationStore::Locations AssociationStore::userLocations()
{
    return { MimeAppsList::userFileName(), DesktopEntry::userFileName(), QCoreApplication::applicationFilePath(),
        registry::Hive::forRoot(registry::RootKey::ClassesRoot) };
}

AssociationStore::AssociationStore(Locations locations)
    : m_locations(std::move(locations))
{
}

QString AssociationStore::mimeType(QStringView extension)
{
    // A linear, case-insensitive scan: "Jpg" matches "JPG" and gives "image/jpeg". An argument
    // with a dot never matches.
    for (const ExtensionType &type : kTypes) {
        if (extension.compare(type.extension, Qt::CaseInsensitive) == 0) {
            return type.mimeType.toString();
        }
    }
    return {};
}

QStringList AssociationStore::mimeTypes()
{
    QStringList types;
    // Keeps table order and drops repeats, so the 28 rows give 15 types; JPG, JPEG and JPE add
    // "image/jpeg" once.
    for (const ExtensionType &type : kTypes) {
        if (!types.contains(type.mimeType)) {
            types.append(type.mimeType.toString());
        }
    }
    return types;
}

QString AssociationStore::currentClass(QStringView extension) const
{
    const QString type = mimeType(extension);
    if (type.isEmpty()) {
        return {};
    }
    MimeAppsList list(m_locations.mimeAppsList);
    list.load();
    return list.defaultApplication(type);
}

bool AssociationStore::isOurs(QStringView extension) const
{
    const QString type = mimeType(extension);
    if (type.isEmpty()) {
        return false;
    }
    MimeAppsList list(m_locations.mimeAppsList);
    list.load();
    return list.firstDefaultApplication(type) == DesktopEntry::id();
}

bool AssociationStore::opensWithThisProgram(QStringView extension) const
{
    if (!isOurs(extension)) {
        return false;
    }
    QFile entry(m_locations.desktopEntry);
    if (!entry.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The prefix ends in a space, so the quoted path must end exactly there. For /opt/v/vimbrel it
    // is Exec="/opt/v/vimbrel" plus a space, which matches the " %f" line that DesktopEntry::text
    // writes.
    const QByteArray exec = "Exec=" + DesktopEntry::quoteExecArgument(m_locations.executable).toUtf8() + ' ';
    // Only the first line starting with Exec= decides; an entry without such a line counts as not
    // opening with this program.
    for (const QByteArray &line : entry.readAll().split('\n')) {
        if (line.startsWith("Exec=")) {
            return line.startsWith(exec);
        }
    }
    return false;
}

bool AssociationStore::registerExtension(QStringView extension, const QString &progId, const QString &description)
{
    const QString type = mimeType(extension);
    if (type.isEmpty()) {
        return false;
    }
    if (!DesktopEntry::write(m_locations.desktopEntry, m_locations.executable, mimeTypes())) {
        return false;
    }
    registry::Registry classes(m_locations.classes);
    if (!classes.openKey(QStringLiteral("\\") + progId, true) || !classes.writeString(u"", description)) {
        return false;
    }

    MimeAppsList list(m_locations.mimeAppsList);
    if (!list.load()) {
        return false;
    }
    const QString previous = list.defaultApplication(type);
    // The previous default is saved only when ours is not first, so registering twice cannot
    // overwrite the real previous default with our own id. Every extension of the type gets the
    // same undo value.
    if (list.firstDefaultApplication(type) != DesktopEntry::id()) {
        for (const ExtensionType &sibling : kTypes) {
            if (sibling.mimeType == type
                && !(classes.openKey(undoKey(sibling.extension), true) && classes.writeString(u"", previous))) {
                return false;
            }
        }
    }
    // The undo class reaches its file before the default changes, so a crash in between loses nothing.
    if (!classes.flush()) {
        return false;
    }
    // Written as a one-entry list, replacing the whole list that was there.
    list.setDefaultApplication(type, DesktopEntry::id() + QLatin1Char(';'));
    return list.save();
}

bool AssociationStore::unregisterExtension(QStringView extension)
{
    const QString type = mimeType(extension);
    registry::Registry classes(m_locations.classes);
    // The extension key must exist in the hive. A non-picture extension or a missing key returns
    // false before mimeapps.list is read.
    if (type.isEmpty() || !classes.openKeyReadOnly(extensionKey(extension))) {
        return false;
    }
    MimeAppsList list(m_locations.mimeAppsList);
    if (!list.load() || list.firstDefaultApplication(type) != DesktopEntry::id()
        || !classes.openKeyReadOnly(undoKey(extension))) {
        return false;
    }
    // The undo key's unnamed value is the default saved at registration; an empty one is passed on
    // unchanged.
    list.setDefaultApplication(type, classes.readString(u""));
    return list.save();
}

} // namespace vimbrel::shell
