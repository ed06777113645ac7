/*
 * Keeps a sort key and direction for each browsing context and sorts record lists in place with a
 * quicksort driven through index callbacks. Compare puts ".." first, then folders by name, then
 * files by the current key with the name as tie-break. The custom key orders files by their album
 * or folder position. SortRecords caches collation keys when sorting by name and holds one
 * snapshot of the type descriptions for the whole run. It calls OnProgress after each comparison
 * and checks Cancel between partition steps.
 */
#include "catalogue/workers/SortObject.h"

#include "catalogue/ImageFileList.h"
#include "core/FileTypes.h"

#include <optional>
#include <vector>

namespace {

constexpr int kContexts = 4;

// Reduces a comparison to -1, 0 or 1, so callers can negate it for descending order.
int sign(std::int64_t value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

int compareText(const QString &a, const QString &b)
{
    return sign(QString::compare(a, b, Qt::CaseInsensitive));
}

const QString kParentFolder = QStringLiteral("..");

} // namespace

TSortObject::TSortObject()
{
    for (int i = 0; i < kContexts; ++i) {
        m_keys[i] = KeyName;
        m_ascending[i] = true;
    }
    // The collator ignores case, in line with compareText, which breaks ties for the other keys.
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

int TSortObject::GetSortKey() const
{
    // A Context of 4 or more reads key -1, which sorts() rejects, so such lists stay unsorted.
    return Context < kContexts ? m_keys[Context] : -1;
}

void TSortObject::SetSortKey(int key)
{
    if (Context < kContexts) {
        m_keys[Context] = key;
    }
}

bool TSortObject::GetAscending() const
{
    return Context < kContexts ? m_ascending[Context] : true;
}

void TSortObject::SetAscending(bool ascending)
{
    if (Context < kContexts) {
        m_ascending[Context] = ascending;
    }
}

void TSortObject::Assign(const TSortObject &other)
{
    for (int i = 0; i < kContexts; ++i) {
        m_keys[i] = other.m_keys[i];
    }
    Cancel.store(other.Cancel.load());
    Context = other.Context;
    if (Context < kContexts) {
        m_ascending[Context] = other.m_ascending[Context];
    }
    OnProgress = other.OnProgress;
}

// Key 6 sorts only in the album and folder contexts, whose records carry positions. Keys 0 to 5
// sort in any context; any other key never sorts.
bool TSortObject::sorts() const
{
    const int key = GetSortKey();
    if (key == KeyCustom) {
        return Context == ContextAlbum || Context == ContextFolder;
    }
    return key >= KeyName && key < KeyCustom;
}

int TSortObject::Compare(const TImageFileInfo &a, const TImageFileInfo &b) const
{
    if (!sorts()) {
        return 0;
    }
    const int key = GetSortKey();
    // The custom order knows no direction; the folders then stay in ascending order too.
    const bool ascending = key == KeyCustom || GetAscending();
    // Folders come before files whatever the direction; only the order of folders among themselves
    // by name follows ascending. For example, a file against a folder gives 1.
    if (a.IsFolder || b.IsFolder) {
        const bool aUp = a.FileName == kParentFolder;
        const bool bUp = b.FileName == kParentFolder;
        if (aUp || bUp) {
            return aUp == bUp ? 0 : (aUp ? -1 : 1);
        }
        if (!a.IsFolder) {
            return 1;
        }
        if (!b.IsFolder) {
            return -1;
        }
        const int byName = compareText(a.FileName, b.FileName);
        return ascending ? byName : -byName;
    }
    // The custom result is never negated; descending has no effect on it.
    if (key == KeyCustom) {
        return compareCustom(a, b);
    }
    const int result = compareFiles(a, b);
    return ascending ? result : -result;
}

int TSortObject::compareFiles(const TImageFileInfo &a, const TImageFileInfo &b) const
{
    int primary = 0;
    switch (GetSortKey()) {
    case KeyName:
        // By name the collator alone decides; the other keys fall back to the case-insensitive
        // name when equal.
        return sign(m_collator.compare(a.FileName, b.FileName));
    case KeyType:
        primary = compareText(typeDescription(a.FileTypeIndex), typeDescription(b.FileTypeIndex));
        break;
    case KeyDimensions:
        // 64-bit: a 32-bit product overflows for pictures above two gigapixels.
        primary = sign(std::int64_t(a.Width) * a.Height - std::int64_t(b.Width) * b.Height);
        break;
    case KeySize:
        primary = a.FileSize < b.FileSize ? -1 : (a.FileSize > b.FileSize ? 1 : 0);
        break;
    case KeyDate:
        primary = a.FileDate < b.FileDate ? -1 : (a.FileDate > b.FileDate ? 1 : 0);
        break;
    case KeyRating:
        primary = sign(int(a.Rating) - int(b.Rating));
        break;
    default:
        return 0;
    }
    return primary != 0 ? primary : compareText(a.FileName, b.FileName);
}

QString TSortObject::typeDescription(int index) const
{
    // During a sort the descriptions come from the snapshot. An index out of range gives an empty
    // description, which sorts before any other.
    if (m_types) {
        return index >= 0 && index < m_types->entries.size() ? m_types->entries[index].Info.Description : QString();
    }
    return FileTypes.Description(index);
}

int TSortObject::compareCustom(const TImageFileInfo &a, const TImageFileInfo &b) const
{
    const int orderA = Context == ContextAlbum ? a.AlbumIndex : a.FolderIndex;
    const int orderB = Context == ContextAlbum ? b.AlbumIndex : b.FolderIndex;
    const bool unsetA = orderA == -1;
    const bool unsetB = orderB == -1;
    // Records without a position (-1) come first. For example, positions 3, -1, 1 sort as -1, 1,
    // 3. Names break ties among equal positions and among unset records.
    if (unsetA != unsetB) {
        return unsetA ? -1 : 1;
    }
    if (!unsetA && orderA != orderB) {
        return orderA < orderB ? -1 : 1;
    }
    return compareText(a.FileName, b.FileName);
}

void TSortObject::SortRecords(
    int count, const std::function<const TImageFileInfo &(int)> &at, const std::function<void(int, int)> &exchange)
{
    // With fewer than two entries, or a key that does not sort, nothing is swapped and OnProgress
    // is never called.
    if (count < 2 || !sorts()) {
        return;
    }
    // One set of type descriptions for the whole sort, though the main thread may rename types meanwhile.
    m_types = FileTypes.snapshot();
    // By name, each file's collation key is made once and follows its entry through the exchanges, so a
    // comparison of two files is a comparison of two keys.
    std::vector<std::optional<QCollatorSortKey>> nameKeys;
    const bool byName = GetSortKey() == KeyName;
    if (byName) {
        // Folders get no key. Any comparison involving a folder goes through Compare, which also
        // places "..".
        nameKeys.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const TImageFileInfo &record = at(i);
            if (!record.IsFolder) {
                nameKeys[static_cast<std::size_t>(i)] = m_collator.sortKey(record.FileName);
            }
        }
    }
    const auto swap = [&](int i, int j) {
        exchange(i, j);
        if (byName) {
            std::swap(nameKeys[static_cast<std::size_t>(i)], nameKeys[static_cast<std::size_t>(j)]);
        }
    };
    const auto compare = [&](int i, int j) {
        int result = 0;
        const std::optional<QCollatorSortKey> *keyI = byName ? &nameKeys[static_cast<std::size_t>(i)] : nullptr;
        const std::optional<QCollatorSortKey> *keyJ = byName ? &nameKeys[static_cast<std::size_t>(j)] : nullptr;
        // The cached keys are used only when both entries are files. Direction is then applied
        // here, as Compare would apply it.
        if (keyI && keyJ && *keyI && *keyJ) {
            result = sign((*keyI)->compare(**keyJ));
            result = GetAscending() ? result : -result;
        } else {
            result = Compare(at(i), at(j));
        }
        if (OnProgress) {
            OnProgress(*this);
        }
        return result;
    };
    // Recursive on the left part, looping on the right part. Comparisons address entries by index, so the
    // pivot index follows its entry through exchanges.
    const std::function<void(int, int)> quickSort = [&](int left, int right) {
        int i = 0;
        do {
            i = left;
            int j = right;
            // The pivot is an index, not a copied record. The swap handling below keeps it on the
            // same entry.
            int pivot = left + (right - left) / 2;
            do {
                while (compare(i, pivot) < 0) {
                    ++i;
                }
                while (compare(j, pivot) > 0) {
                    --j;
                }
                if (i <= j) {
                    swap(i, j);
                    // Trace: left 0, right 4, pivot 2. If i=2 and j=4 are swapped, the pivot entry
                    // now sits at 4, so pivot becomes 4.
                    if (pivot == i) {
                        pivot = j;
                    } else if (pivot == j) {
                        pivot = i;
                    }
                    ++i;
                    --j;
                }
            } while (i <= j && !Cancel.load(std::memory_order_relaxed));
            // Every test of Cancel can end the partition, the recursion and the loop, which leaves
            // the list a permutation of its input.
            if (left < j && !Cancel.load(std::memory_order_relaxed)) {
                quickSort(left, j);
            }
            left = i;
        } while (i < right && !Cancel.load(std::memory_order_relaxed));
    };
    quickSort(0, count - 1);
    // The snapshot is released, so typeDescription reads the live type list again outside a sort.
    m_types.reset();
}

void TSortObject::SortList(TImageFileList &list)
{
    SortRecords(
        list.Count(), [&](int i) -> const TImageFileInfo & { return *list.Objects(i); },
        [&](int i, int j) { list.Exchange(i, j); });
}
