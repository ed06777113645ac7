#pragma once

#include "catalogue/ImageFileInfo.h"

#include <QHash>
#include <QString>

#include <algorithm>
#include <vector>

// An ordered list of (full path, record) entries: SourceFiles, ShownFiles and the workers' lists. An owning list
// frees its records when they leave it; a sharing list (the shown list) only points at records another list owns.
// Path lookups compare exactly, through a hash index when one is asked for. Not thread-safe: a list belongs to one
// thread at a time.
class TImageFileList {
public:
    enum Ownership { OwnsRecords, SharesRecords };
    struct Entry {
        QString Path;
        TImageFileInfo *Info = nullptr;
    };

    explicit TImageFileList(Ownership ownership = OwnsRecords, bool hashed = false);
    ~TImageFileList();
    TImageFileList(TImageFileList &&other) noexcept;
    TImageFileList &operator=(TImageFileList &&other) noexcept;
    TImageFileList(const TImageFileList &) = delete;
    TImageFileList &operator=(const TImageFileList &) = delete;

    bool OwnsObjects() const { return m_ownership == OwnsRecords; }
    void SetHashed(bool hashed);
    bool Hashed() const { return m_hashed; }

    int Count() const { return static_cast<int>(m_entries.size()); }
    bool IsEmpty() const { return m_entries.empty(); }
    const QString &Strings(int index) const { return m_entries[static_cast<std::size_t>(index)].Path; }
    TImageFileInfo *Objects(int index) const { return m_entries[static_cast<std::size_t>(index)].Info; }
    const Entry &At(int index) const { return m_entries[static_cast<std::size_t>(index)]; }

    // An owning list takes the record over. Returns the new entry's index.
    int Add(const QString &path, TImageFileInfo *record);
    void Insert(int index, const QString &path, TImageFileInfo *record);
    // Removes an entry; an owning list frees its record.
    void Delete(int index);
    // Removes an entry and hands its record to the caller.
    TImageFileInfo *Extract(int index);
    // Removes every entry; an owning list frees the records.
    void Clear();
    // Hands every record over to the caller: the list is empty afterwards and frees nothing.
    std::vector<Entry> TakeAll();

    // First entry whose path equals the given one exactly; -1 when none.
    int IndexOf(const QString &path) const;
    int IndexOfObject(const TImageFileInfo *record) const;

    // The entry keeps its place and record under a new path.
    void SetPath(int index, const QString &path);
    void Exchange(int a, int b);
    void Move(int from, int to);
    void Reserve(int count) { m_entries.reserve(static_cast<std::size_t>(count)); }
    // Stable sort; less(const Entry &, const Entry &).
    template <typename Less> void Sort(Less less)
    {
        std::stable_sort(m_entries.begin(), m_entries.end(), less);
        m_indexValid = false;
    }

    std::vector<Entry>::const_iterator begin() const { return m_entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return m_entries.end(); }

private:
    void freeRecords();
    void rebuildIndex() const;

    Ownership m_ownership;
    bool m_hashed;
    std::vector<Entry> m_entries;
    mutable QHash<QString, int> m_index;
    mutable bool m_indexValid = true;
};
