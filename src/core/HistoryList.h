#pragma once

#include <QList>
#include <QString>

// The tree node an entry remembers: an opaque handle that the history never dereferences or owns.
using THistoryNode = const void *;

// A back-and-forward history of visited places (a folder or album path with the tree node chosen for it).
// Indexes outside the list are ignored, never read. Main thread.
class THistoryList {
public:
    // Adds the path after the current entry, dropping the forward part when the path differs from the current
    // one; false when the path is the current entry's (exact comparison). The caller then moves with GoForward.
    bool AddPath(const QString &path, THistoryNode node);
    bool CanBack() const;
    bool CanForward() const;
    bool GoBack();
    bool GoForward();
    // Null when there is no current entry.
    THistoryNode CurrentNode() const;
    // Empty out of range.
    QString PathAt(int index) const;
    void SetPathAt(int index, const QString &path);
    // The first entry with that node, -1 when none.
    int IndexOfNode(THistoryNode node) const;
    int HistoryCount() const;
    int CurrentIndex() const { return m_currentIndex; }
    // Chooses an entry (from the back or forward menus); an index outside -1 .. last is ignored.
    void SetCurrentIndex(int index);
    void ClearHistory();
    // Drops every entry of the node (a deleted tree node), keeping the current place where it survives (else the
    // following entry, else the new last one), then merges neighbours that hold the same node.
    void RemoveNode(THistoryNode node);

private:
    struct Entry {
        QString path;
        THistoryNode node;
    };
    QList<Entry> m_entries;
    int m_currentIndex = -1;
};
