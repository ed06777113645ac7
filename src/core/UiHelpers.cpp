/*
 * Shortens a path to a pixel width, and keeps a program-wide icon list that hands out one index
 * per MIME type. GetSysIconIndex only appends to the list that SystemImageList returns, so an
 * index once handed out keeps naming the same icon.
 */
#include "core/UiHelpers.h"

#include <QAbstractFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QMimeDatabase>

namespace {

// The icons in the order they were handed out, and for each MIME type name its index in icons.
struct IconList {
    QList<QIcon> icons;
    QHash<QString, int> indexByName;
};

IconList &iconList()
{
    static IconList list;
    return list;
}

} // namespace

QString ShortenPathToWidth(const QString &path, const QFontMetrics &canvas, int width)
{
    const auto textWidth = [&canvas](const QString &text) { return canvas.horizontalAdvance(text); };
    if (textWidth(path) <= width) {
        return path;
    }
    const QChar separator = QLatin1Char('/');
    const qsizetype slash = path.lastIndexOf(separator);
    if (slash < 0) {
        return path; // a bare name has no folder to cut
    }
    const QString folder = path.left(slash + 1);
    const QString fileName = path.mid(slash + 1);
    // Example: in the folder "/home/user/pics/" the first separator from the fourth character on
    // is at position 5, so head is "/home/.../" and rest is "user/pics/".
    const qsizetype headEnd = folder.indexOf(separator, 3);
    // Without a separator from the fourth character on, the whole folder may be cut.
    const QString head = (headEnd < 0 ? QString() : folder.left(headEnd + 1)) + QStringLiteral(".../");
    const QString rest = headEnd < 0 ? folder : folder.mid(headEnd + 1);

    int total = textWidth(head) + textWidth(rest) + textWidth(fileName);
    qsizetype cut = 0;
    // Drops whole folders from the front of rest, one per turn, taking off each one's width; when
    // none is left, head and file name are returned even if they are still wider than width.
    while (total > width) {
        const qsizetype next = rest.indexOf(separator, cut);
        if (next < 0) {
            return head + fileName;
        }
        total -= textWidth(rest.mid(cut, next - cut + 1));
        cut = next + 1;
    }
    return head + rest.mid(cut) + fileName;
}

int GetSysIconIndex(const QString &fileName)
{
    static const QMimeDatabase database;
    const QFileInfo info(fileName);
    QString name;
    QIcon icon;
    if (info.isDir()) {
        name = QStringLiteral("inode/directory");
        static QAbstractFileIconProvider provider;
        icon = provider.icon(QAbstractFileIconProvider::Folder);
    } else {
        const QMimeType type = database.mimeTypeForFile(info);
        name = type.name();
        icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    }
    IconList &list = iconList();
    // The cache is keyed by MIME type, not by file: the first icon found for a type stays, and
    // every later file of that type, like every folder, gets the same index.
    const auto found = list.indexByName.constFind(name);
    if (found != list.indexByName.cend()) {
        return *found;
    }
    const int index = static_cast<int>(list.icons.size());
    list.icons.append(icon);
    list.indexByName.insert(name, index);
    return index;
}

const QList<QIcon> &SystemImageList()
{
    return iconList().icons;
}
