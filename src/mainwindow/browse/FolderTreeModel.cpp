/*
 * Presents folders as a tree that is filled as needed. Each node holds its path with a trailing
 * slash, its owned children and whether they have been read. The roots come from the constructor,
 * or are home and "/" when none are given. Views call hasChildren, which looks once for any
 * subfolder; fetchMore then reads a node's subfolders, sorted with numbers compared as numbers and
 * letter case ignored. IndexOf walks a path down from the longest matching root, reading folders
 * on the way and adding ones the reading left out. Refresh drops a node's children and reads them
 * again.
 */
#include "mainwindow/browse/FolderTreeModel.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFileIconProvider>
#include <QFileInfo>

#include <algorithm>

struct TFolderTreeModel::Node {
    QString path; // ends with "/"
    QString name;
    Node *parent = nullptr;
    // Owned children in row order; each child's parent points back to this node.
    std::vector<std::unique_ptr<Node>> children;
    // Becomes true once the node's subfolders have been read; children are only added after that.
    bool listed = false;
    // Mutable so the const hasChildren can store its answer: 1 means yes, 0 means no.
    mutable int hasSubfolders = -1; // -1 not yet looked at
};

namespace {

QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    return path;
}

QStringList subfolderNames(const QString &path)
{
    QDir dir(path);
    // Only folders, without "." and ".."; QDir's default filter also leaves hidden folders out,
    // and addChild makes up for that.
    QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator collator;
    // Numbers compare as numbers and letter case is ignored, so "img2" comes before "IMG10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(
        names.begin(), names.end(), [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return names;
}

} // namespace

TFolderTreeModel::TFolderTreeModel(QStringList roots, QObject *parent)
    : QAbstractItemModel(parent)
{
    if (roots.isEmpty()) {
        // When no roots are given, the roots are home, then "/".
        roots = { QDir::homePath(), QDir::rootPath() };
    }
    for (const QString &root : roots) {
        auto node = std::make_unique<Node>();
        node->path = withSlash(QDir::cleanPath(root));
        // "/" is shown as "/"; other roots show their cleaned path without the slash, for example
        // "/home/me".
        node->name = node->path == QLatin1String("/") ? node->path : QDir::cleanPath(root);
        m_roots.push_back(std::move(node));
    }
}

TFolderTreeModel::~TFolderTreeModel() = default;

TFolderTreeModel::Node *TFolderTreeModel::nodeOf(const QModelIndex &index) const
{
    // Each index's internal pointer is its Node; the invisible root has no node.
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : nullptr;
}

QModelIndex TFolderTreeModel::indexOfNode(const Node *node) const
{
    if (!node) {
        return {};
    }
    // The row is found by a linear search among the siblings; nodes without a parent are searched
    // in m_roots.
    const auto &siblings = node->parent ? node->parent->children : m_roots;
    for (size_t row = 0; row < siblings.size(); ++row) {
        if (siblings[row].get() == node) {
            return createIndex(int(row), 0, const_cast<Node *>(node));
        }
    }
    return {};
}

QString TFolderTreeModel::PathOf(const QModelIndex &index) const
{
    const Node *node = nodeOf(index);
    return node ? node->path : QString();
}

QModelIndex TFolderTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // The tree has a single column.
    if (column != 0 || row < 0) {
        return {};
    }
    const Node *node = nodeOf(parent);
    const auto &children = node ? node->children : m_roots;
    if (size_t(row) >= children.size()) {
        return {};
    }
    return createIndex(row, 0, children[size_t(row)].get());
}

QModelIndex TFolderTreeModel::parent(const QModelIndex &child) const
{
    const Node *node = nodeOf(child);
    return node ? indexOfNode(node->parent) : QModelIndex();
}

int TFolderTreeModel::rowCount(const QModelIndex &parent) const
{
    // Only items in column 0 have children.
    if (parent.column() > 0) {
        return 0;
    }
    const Node *node = nodeOf(parent);
    return int(node ? node->children.size() : m_roots.size());
}

int TFolderTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TFolderTreeModel::data(const QModelIndex &index, int role) const
{
    const Node *node = nodeOf(index);
    if (!node) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return node->name;
    case Qt::ToolTipRole:
        return node->path;
    case Qt::DecorationRole: {
        // One icon provider is shared by every call; "/" gets the drive icon and every other node
        // the folder icon.
        static QFileIconProvider provider;
        return provider.icon(node->path == QLatin1String("/") ? QFileIconProvider::Drive : QFileIconProvider::Folder);
    }
    default:
        return {};
    }
}

bool TFolderTreeModel::hasChildren(const QModelIndex &parent) const
{
    const Node *node = nodeOf(parent);
    if (!node) {
        // The invisible root has children whenever any root exists.
        return !m_roots.empty();
    }
    // Once a folder has been read, its real children decide.
    if (node->listed) {
        return !node->children.empty();
    }
    if (node->hasSubfolders < 0) {
        // One look for a first subfolder, so the tree shows expanders only where something is below.
        QDirIterator it(node->path, QDir::Dirs | QDir::NoDotAndDotDot);
        node->hasSubfolders = it.hasNext() ? 1 : 0;
    }
    return node->hasSubfolders == 1;
}

bool TFolderTreeModel::canFetchMore(const QModelIndex &parent) const
{
    const Node *node = nodeOf(parent);
    // Each node that has not been read can fetch once; the invisible root never fetches.
    return node && !node->listed;
}

void TFolderTreeModel::fetchMore(const QModelIndex &parent)
{
    Node *node = nodeOf(parent);
    if (node && !node->listed) {
        list(node, parent);
    }
}

void TFolderTreeModel::list(Node *node, const QModelIndex &index)
{
    // The node is marked as read first, so an empty or unreadable folder is not read again by
    // fetchMore.
    node->listed = true;
    const QStringList names = subfolderNames(node->path);
    if (names.isEmpty()) {
        // An empty result also makes hasChildren false, so the expander disappears.
        node->hasSubfolders = 0;
        return;
    }
    // All rows are inserted at once, starting at row 0, because the node had no children before
    // this.
    beginInsertRows(index, 0, int(names.size()) - 1);
    for (const QString &name : names) {
        auto child = std::make_unique<Node>();
        child->name = name;
        child->path = node->path + name + QLatin1Char('/');
        child->parent = node;
        node->children.push_back(std::move(child));
    }
    endInsertRows();
}

TFolderTreeModel::Node *TFolderTreeModel::addChild(Node *node, const QModelIndex &index, const QString &name)
{
    // A folder the listing left out (hidden) that a path asks for: placed among its siblings by name.
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    size_t row = 0;
    // Linear scan to the first sibling that does not sort before the name; for example, "b" among
    // "a" and "c" goes in at row 1.
    while (row < node->children.size() && collator.compare(node->children[row]->name, name) < 0) {
        ++row;
    }
    beginInsertRows(index, int(row), int(row));
    auto child = std::make_unique<Node>();
    child->name = name;
    child->path = node->path + name + QLatin1Char('/');
    child->parent = node;
    Node *added = child.get();
    // The raw pointer stays valid after the unique_ptr moves into the vector.
    node->children.insert(node->children.begin() + qsizetype(row), std::move(child));
    endInsertRows();
    return added;
}

QModelIndex TFolderTreeModel::IndexOf(const QString &path)
{
    // A relative path is resolved against the process's current folder. The trailing slash makes
    // prefixes match whole folders, so "/home/meg/" does not match a root "/home/me/".
    const QString wanted = withSlash(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    // The root holding the longest part of the path (home before "/").
    Node *node = nullptr;
    for (const auto &root : m_roots) {
        // The longest matching root wins: "/home/me/a/" picks the home root over "/".
        if (wanted.startsWith(root->path) && (!node || root->path.size() > node->path.size())) {
            node = root.get();
        }
    }
    if (!node) {
        return {};
    }
    QModelIndex index = indexOfNode(node);
    // The folder names still to walk; for example, the remainder "a/b/" gives a, then b.
    const QStringList rest = wanted.mid(node->path.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &name : rest) {
        if (!node->listed) {
            list(node, index);
        }
        Node *next = nullptr;
        for (const auto &child : node->children) {
            // The name must match exactly, including letter case.
            if (child->name == name) {
                next = child.get();
                break;
            }
        }
        if (!next) {
            // A name that is neither among the children nor an existing folder ends the walk; the
            // deepest folder reached is returned.
            if (!QFileInfo(node->path + name).isDir()) {
                break;
            }
            next = addChild(node, index, name);
        }
        node = next;
        // The row is looked up again because list or addChild may have inserted rows among the
        // siblings.
        index = indexOfNode(node);
    }
    return index;
}

void TFolderTreeModel::Refresh(const QModelIndex &index)
{
    Node *node = nodeOf(index);
    if (!node) {
        return;
    }
    if (!node->children.empty()) {
        // The old children are removed through remove-rows notifications, so views let go of them
        // before the nodes are freed.
        beginRemoveRows(index, 0, int(node->children.size()) - 1);
        node->children.clear();
        endRemoveRows();
    }
    node->listed = false;
    // Both flags are reset so the fresh reading decides them again; list then sets listed back to
    // true.
    node->hasSubfolders = -1;
    list(node, index);
}
