#pragma once

#include <QAbstractItemModel>
#include <QStringList>

#include <memory>
#include <vector>

// The folder tree's data: folders only, under two roots (the home folder and the file system's root), each
// level listed from the disk the first time it is opened. Hidden folders are left out unless a path asked for
// leads through them. Main thread.
class TFolderTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // roots: absolute folder paths; empty for the home folder and "/".
    explicit TFolderTreeModel(QStringList roots = {}, QObject *parent = nullptr);
    ~TFolderTreeModel() override;

    // The folder of an item, ending with "/"; empty for an invalid index.
    QString PathOf(const QModelIndex &index) const;
    // The item of a folder, listing the levels on the way; the deepest existing item when the rest of the path
    // does not exist; invalid when no root holds the path.
    QModelIndex IndexOf(const QString &path);
    // Lists a folder again (folders made or removed meanwhile).
    void Refresh(const QModelIndex &index);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    struct Node;
    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOfNode(const Node *node) const;
    void list(Node *node, const QModelIndex &index);
    Node *addChild(Node *node, const QModelIndex &index, const QString &name);

    std::vector<std::unique_ptr<Node>> m_roots;
};
