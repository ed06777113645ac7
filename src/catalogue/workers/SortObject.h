#pragma once

#include "core/FileTypes.h"

#include <QCollator>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class TImageFileInfo;
class TImageFileList;

// The sort key and direction of each browsing source, and the sort of a record list by them. The main window
// owns one; a worker sorts with its own copy (Assign), so only Cancel and OnProgress ever cross threads.
class TSortObject {
public:
    // Keys; 0 to 5 follow the detail list's columns.
    enum Key { KeyName = 0, KeyType = 1, KeyDimensions = 2, KeySize = 3, KeyDate = 4, KeyRating = 5, KeyCustom = 6 };
    // Contexts: the browsing sources.
    enum Source { ContextAlbum = 0, ContextFolder = 1, ContextTimeline = 2, ContextSearch = 3 };

    // Key 0 and ascending everywhere, the folder context, not cancelled, no progress callback.
    TSortObject();
    TSortObject(const TSortObject &) = delete;
    TSortObject &operator=(const TSortObject &) = delete;

    // Of the current Context; a Context outside 0 to 3 reads key -1 (no sort) and ignores writes.
    int GetSortKey() const;
    void SetSortKey(int key);
    bool GetAscending() const;
    void SetAscending(bool ascending);

    // Copies the four keys, Cancel, Context, the ascending flag of the other's current context and OnProgress.
    void Assign(const TSortObject &other);

    // Sorts the records in place (not stable). Stops early, leaving a permutation of the input, once Cancel
    // is set; Cancel is not reset here.
    void SortList(TImageFileList &list);

    // The same for any indexable sequence: `at(i)` gives record i, `exchange(i, j)` swaps two entries.
    void SortRecords(
        int count, const std::function<const TImageFileInfo &(int)> &at, const std::function<void(int, int)> &exchange);

    // The comparison SortRecords uses for the current key, direction and context (progress not called).
    // Negative when a sorts before b. Lists under key 6 in the timeline or search context and lists under an
    // unknown key are not sorted at all; for them this returns 0.
    int Compare(const TImageFileInfo &a, const TImageFileInfo &b) const;

    std::uint8_t Context = ContextFolder;
    // Any thread may set it; the sort tests it between partition steps.
    std::atomic<bool> Cancel { false };
    // Called after every comparison, on the sorting thread.
    std::function<void(TSortObject &sender)> OnProgress;

private:
    bool sorts() const;
    int compareFiles(const TImageFileInfo &a, const TImageFileInfo &b) const;
    int compareCustom(const TImageFileInfo &a, const TImageFileInfo &b) const;
    QString typeDescription(int index) const;

    int m_keys[4];
    bool m_ascending[4];
    QCollator m_collator;
    std::shared_ptr<const TFileTypeList::Snapshot> m_types; // while SortRecords runs
};
