#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace vimbrel::registry {
class Hive;
}

namespace vimbrel::shell {

// The picture extensions' file-type associations as the desktop keeps them. An extension's class is the default
// application of its MIME type in mimeapps.list; this program's is the desktop entry "vimbrel.desktop". The class
// keys and each extension's previous class ("VimbrelUndoClass" under ".EXT") live in the registry's classes hive.
// Extensions that share a MIME type (JPG, JPEG, JPE) share one association and one undo class.
// Main thread; each call reads and writes the files afresh, so other programs' changes are seen.
class AssociationStore {
public:
    struct Locations {
        QString mimeAppsList;
        QString desktopEntry;
        QString executable;
        std::shared_ptr<registry::Hive> classes;
    };
    // $XDG_CONFIG_HOME/mimeapps.list, $XDG_DATA_HOME/applications/vimbrel.desktop, this executable and the
    // process's HKEY_CLASSES_ROOT hive.
    static Locations userLocations();

    explicit AssociationStore(Locations locations = userLocations());

    // The MIME type of a picture extension (any letter case, no dot); empty for any other extension.
    static QString mimeType(QStringView extension);
    // The MIME types of all picture extensions, each once, for the desktop entry.
    static QStringList mimeTypes();

    // The extension's default application as mimeapps.list gives it (desktop file ids); empty when none.
    QString currentClass(QStringView extension) const;
    // The default application of the extension is this program's desktop entry.
    bool isOurs(QStringView extension) const;
    // isOurs(), and the desktop entry runs this executable (a moved program is no longer associated).
    bool opensWithThisProgram(QStringView extension) const;

    // Makes this program the extension's default: writes the desktop entry and the class key `progId` described
    // by `description`, keeps the previous default as the undo class of every extension of that MIME type (not
    // when it already is ours, so associating twice keeps the real previous one; "none" is kept as empty), then
    // sets the default. False when the extension is not a picture extension or a file cannot be written.
    bool registerExtension(QStringView extension, const QString &progId, const QString &description);
    // When the extension's default is ours and it has an undo class, puts that class back (an empty one removes
    // our default line); otherwise touches nothing. The undo class stays. True when something was put back.
    bool unregisterExtension(QStringView extension);

private:
    Locations m_locations;
};

} // namespace vimbrel::shell
