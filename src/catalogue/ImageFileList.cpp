/*
 * Keeps an ordered vector of path/record entries plus an optional path-to-index hash that is
 * rebuilt only when needed. A change that shifts or renames entries just marks the hash stale, and
 * the next hashed IndexOf rebuilds it; Add keeps it current when it can. The ownership chosen at
 * construction decides whether records are deleted: freeRecords, Delete and the destructor free
 * them only for an owning list, while Extract and TakeAll hand them out without freeing.
 */
#include "catalogue/ImageFileList.h"

#include <utility>

TImageFileList::TImageFileList(Ownership ownership, bool hashed)
    : m_ownership(ownership)
    , m_hashed(hashed)
{
}

TImageFileList::~TImageFileList()
{
    freeRecords();
}

TImageFileList::TImageFileList(TImageFileList &&other) noexcept
    : m_ownership(other.m_ownership)
    , m_hashed(other.m_hashed)
    , m_entries(std::move(other.m_entries))
    , m_index(std::move(other.m_index))
    , m_indexValid(other.m_indexValid)
{
    // The moved-from vectors are cleared explicitly, so the source is left empty with a valid
    // index and its destructor frees nothing a second time.
    other.m_entries.clear();
    other.m_index.clear();
    other.m_indexValid = true;
}

TImageFileList &TImageFileList::operator=(TImageFileList &&other) noexcept
{
    if (this != &other) {
        // This list's own records are freed before it takes over the other's; the self-check keeps
        // a self-move from freeing its entries and then losing them.
        freeRecords();
        m_ownership = other.m_ownership;
        m_hashed = other.m_hashed;
        m_entries = std::move(other.m_entries);
        m_index = std::move(other.m_index);
        m_indexValid = other.m_indexValid;
        other.m_entries.clear();
        other.m_index.clear();
        other.m_indexValid = true;
    }
    return *this;
}

void TImageFileList::freeRecords()
{
    if (m_ownership == OwnsRecords) {
        for (Entry &entry : m_entries) {
            delete entry.Info;
        }
    }
    m_entries.clear();
    m_index.clear();
    // An empty list has a complete, empty index, so it can be marked valid.
    m_indexValid = true;
}

void TImageFileList::SetHashed(bool hashed)
{
    m_hashed = hashed;
    m_index.clear();
    // The index is dropped even when hashing stays on; the next hashed IndexOf rebuilds it.
    m_indexValid = false;
}

int TImageFileList::Add(const QString &path, TImageFileInfo *record)
{
    const int index = Count();
    m_entries.push_back({ path, record });
    // A duplicate path keeps the index of its first entry, the same rule rebuildIndex follows; a
    // stale index is left for that rebuild.
    if (m_hashed && m_indexValid && !m_index.contains(path)) {
        m_index.insert(path, index);
    }
    return index;
}

void TImageFileList::Insert(int index, const QString &path, TImageFileInfo *record)
{
    if (index >= Count()) {
        Add(path, record);
        return;
    }
    m_entries.insert(m_entries.begin() + index, Entry { path, record });
    // Every later entry shifts up by one, so stored indexes are wrong until the rebuild.
    m_indexValid = false;
}

TImageFileInfo *TImageFileList::Extract(int index)
{
    TImageFileInfo *record = m_entries[static_cast<std::size_t>(index)].Info;
    m_entries.erase(m_entries.begin() + index);
    m_indexValid = false;
    return record;
}

void TImageFileList::Delete(int index)
{
    TImageFileInfo *record = Extract(index);
    if (m_ownership == OwnsRecords) {
        delete record;
    }
}

void TImageFileList::Clear()
{
    freeRecords();
}

std::vector<TImageFileList::Entry> TImageFileList::TakeAll()
{
    std::vector<Entry> entries = std::move(m_entries);
    m_entries.clear();
    m_index.clear();
    m_indexValid = true;
    return entries;
}

void TImageFileList::rebuildIndex() const
{
    m_index.clear();
    m_index.reserve(Count());
    // Walking backwards lets lower indexes overwrite higher ones: paths A, B, A map A to 0, not 2.
    for (int i = Count() - 1; i >= 0; --i) {
        m_index.insert(m_entries[static_cast<std::size_t>(i)].Path, i);
    }
    m_indexValid = true;
}

int TImageFileList::IndexOf(const QString &path) const
{
    if (m_hashed) {
        if (!m_indexValid) {
            rebuildIndex();
        }
        return m_index.value(path, -1);
    }
    for (int i = 0; i < Count(); ++i) {
        if (m_entries[static_cast<std::size_t>(i)].Path == path) {
            return i;
        }
    }
    return -1;
}

int TImageFileList::IndexOfObject(const TImageFileInfo *record) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_entries[static_cast<std::size_t>(i)].Info == record) {
            return i;
        }
    }
    return -1;
}

void TImageFileList::SetPath(int index, const QString &path)
{
    m_entries[static_cast<std::size_t>(index)].Path = path;
    m_indexValid = false;
}

void TImageFileList::Exchange(int a, int b)
{
    std::swap(m_entries[static_cast<std::size_t>(a)], m_entries[static_cast<std::size_t>(b)]);
    m_indexValid = false;
}

void TImageFileList::Move(int from, int to)
{
    if (from == to) {
        return;
    }
    // The entry is taken out first, so `to` is its position in the final list: A B C D with
    // Move(0, 2) gives B C A D.
    Entry entry = std::move(m_entries[static_cast<std::size_t>(from)]);
    m_entries.erase(m_entries.begin() + from);
    m_entries.insert(m_entries.begin() + to, std::move(entry));
    m_indexValid = false;
}
