/*
 * Keeps visited places as a list of path and node entries with one current index, which is -1 when
 * nothing is current. AddPath only appends and the caller advances with GoForward, so the current
 * index never moves by itself. GoBack, GoForward and SetCurrentIndex move the index within the
 * list, and RemoveNode prunes entries while keeping the index valid.
 */
#include "core/HistoryList.h"

bool THistoryList::AddPath(const QString &path, THistoryNode node)
{
    const int last = HistoryCount() - 1;
    // With A, B, C and current 0, adding D drops B and C: the list becomes A, D and current stays
    // 0 until GoForward. With current -1 and a non-empty list, PathAt gives empty, so any
    // non-empty path clears the list.
    if (m_currentIndex < last && path != PathAt(m_currentIndex)) {
        m_entries.resize(m_currentIndex + 1);
    }
    // Refuses a repeat of the current place, whether the list was just cut back to it or it was
    // already the last entry.
    if (m_currentIndex >= 0 && m_currentIndex < HistoryCount() && m_entries.at(m_currentIndex).path == path) {
        return false;
    }
    m_entries.append({ path, node });
    return true;
}

bool THistoryList::CanBack() const
{
    return m_currentIndex > 0;
}

bool THistoryList::CanForward() const
{
    return m_currentIndex < HistoryCount() - 1;
}

bool THistoryList::GoBack()
{
    if (!CanBack()) {
        return false;
    }
    --m_currentIndex;
    return true;
}

bool THistoryList::GoForward()
{
    if (!CanForward()) {
        return false;
    }
    ++m_currentIndex;
    return true;
}

THistoryNode THistoryList::CurrentNode() const
{
    return m_currentIndex >= 0 && m_currentIndex < HistoryCount() ? m_entries.at(m_currentIndex).node : nullptr;
}

QString THistoryList::PathAt(int index) const
{
    return index >= 0 && index < HistoryCount() ? m_entries.at(index).path : QString();
}

void THistoryList::SetPathAt(int index, const QString &path)
{
    if (index >= 0 && index < HistoryCount()) {
        m_entries[index].path = path;
    }
}

int THistoryList::IndexOfNode(THistoryNode node) const
{
    for (int i = 0; i < HistoryCount(); ++i) {
        if (m_entries.at(i).node == node) {
            return i;
        }
    }
    return -1;
}

int THistoryList::HistoryCount() const
{
    return static_cast<int>(m_entries.size());
}

void THistoryList::SetCurrentIndex(int index)
{
    if (index >= -1 && index < HistoryCount()) {
        m_currentIndex = index;
    }
}

void THistoryList::ClearHistory()
{
    m_entries.clear();
    m_currentIndex = -1;
}

void THistoryList::RemoveNode(THistoryNode node)
{
    // Walks backwards so removals do not shift entries not yet visited; removing the current entry
    // leaves the index on the entry that followed it.
    for (int i = HistoryCount() - 1; i >= 0; --i) {
        if (m_entries.at(i).node == node) {
            m_entries.removeAt(i);
            if (i < m_currentIndex) {
                --m_currentIndex;
            }
        }
    }
    // When the removed current entry was the last, the index falls back to the new last entry, or
    // to -1 when the list is empty.
    if (m_currentIndex >= HistoryCount()) {
        m_currentIndex = HistoryCount() - 1;
    }
    // Removal can bring two entries of one node side by side: A, X, A with X removed becomes A, A
    // and then A; the later copy goes, and the index moves down with it.
    for (int i = HistoryCount() - 1; i >= 1; --i) {
        if (m_entries.at(i).node == m_entries.at(i - 1).node) {
            m_entries.removeAt(i);
            if (i <= m_currentIndex) {
                --m_currentIndex;
            }
        }
    }
}
