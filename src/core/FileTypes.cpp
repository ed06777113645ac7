/*
 * Holds the global table of picture file types, each with an extension, an icon index and a
 * description, plus a last "|||" entry used when a file's extension is unknown. Readers take a
 * shared snapshot under the mutex and read it without the lock. Every change copies the snapshot,
 * edits the copy and swaps it in, so a reader's snapshot never changes. BuildFileTypes fills the
 * table in PictureExtensions order, and RefreshTypeDescriptions relies on that order.
 */
#include "core/FileTypes.h"

#include "core/Helpers.h"
#include "platform/registry/Registry.h"

#include <QMimeDatabase>

TFileTypeList FileTypes;

namespace {

// One icon per picture extension, in the order of PictureExtensions.
constexpr std::array<int, kPictureExtensionCount> kIconIndexes { 5, 9, 9, 14, 6, 18, 18, 17, 11, 18, 18, 18, 9, 5, 5,
    17, 17, 17, 17, 13, 16, 15, 12, 10, 7, 7, 8, 8 };

QString classDescription(const QString &extension)
{
    using namespace vimbrel::registry;
    Registry reg(RootKey::ClassesRoot);
    // The extension's key names a class, and the class key's default value is the description.
    if (!reg.openKeyReadOnly(QStringLiteral("\\.") + extension.toLower())) {
        return {};
    }
    const QString className = reg.readString(u"");
    reg.closeKey();
    if (className.isEmpty() || !reg.openKeyReadOnly(QLatin1Char('\\') + className)) {
        return {};
    }
    return reg.readString(u"");
}

QString mimeDescription(const QString &extension)
{
    static const QMimeDatabase database;
    const QMimeType type
        = database.mimeTypeForFile(QStringLiteral("x.") + extension.toLower(), QMimeDatabase::MatchExtension);
    // Only image types: another program's type for the same extension ("VST") would mislead.
    if (!type.isValid() || type.isDefault() || !type.name().startsWith(QLatin1String("image/"))) {
        return {};
    }
    return type.comment();
}

} // namespace

int TFileTypeList::Snapshot::indexOf(QStringView extension) const
{
    // Keys are stored in upper case, so lookups ignore letter case.
    return index.value(extension.toString().toUpper(), -1);
}

std::shared_ptr<const TFileTypeList::Snapshot> TFileTypeList::snapshot() const
{
    std::lock_guard lock(m_mutex);
    // Returned by shared pointer, so the caller's copy stays valid after later writes swap the
    // table.
    return m_snapshot;
}

int TFileTypeList::Count() const
{
    return static_cast<int>(snapshot()->entries.size());
}

int TFileTypeList::IndexOf(QStringView extension) const
{
    return snapshot()->indexOf(extension);
}

QString TFileTypeList::Strings(int index) const
{
    const auto s = snapshot();
    return index >= 0 && index < s->entries.size() ? s->entries.at(index).Extension : QString();
}

QString TFileTypeList::Description(int index) const
{
    const auto s = snapshot();
    return index >= 0 && index < s->entries.size() ? s->entries.at(index).Info.Description : QString();
}

int TFileTypeList::IconIndex(int index) const
{
    const auto s = snapshot();
    return index >= 0 && index < s->entries.size() ? s->entries.at(index).Info.IconIndex : -1;
}

void TFileTypeList::Add(const QString &extension, const TExtInfo &info)
{
    std::lock_guard lock(m_mutex);
    // Copy, change, then swap, so readers holding the old snapshot keep seeing it whole.
    auto next = std::make_shared<Snapshot>(*m_snapshot);
    const QString key = extension.toUpper();
    // The first entry of an extension wins, as in a list searched from the start.
    if (!next->index.contains(key)) {
        next->index.insert(key, static_cast<int>(next->entries.size()));
    }
    next->entries.append({ extension, info });
    m_snapshot = std::move(next);
}

void TFileTypeList::SetDescription(int index, const QString &description)
{
    std::lock_guard lock(m_mutex);
    // Out-of-range indexes are ignored without copying.
    if (index < 0 || index >= m_snapshot->entries.size()) {
        return;
    }
    auto next = std::make_shared<Snapshot>(*m_snapshot);
    next->entries[index].Info.Description = description;
    m_snapshot = std::move(next);
}

void TFileTypeList::Clear()
{
    std::lock_guard lock(m_mutex);
    m_snapshot = std::make_shared<Snapshot>();
}

void AddFileType(const QString &extension, int iconIndex, const QString &description)
{
    FileTypes.Add(extension, TExtInfo { iconIndex, description });
}

void BuildFileTypes()
{
    FileTypes.Clear();
    for (int i = 0; i < kPictureExtensionCount; ++i) {
        AddFileType(PictureExtensions[i].toString(), kIconIndexes[i], GetTypeDescription(i));
    }
    // Added last so that GetFileTypeIndex can fall back to it.
    AddFileType(QStringLiteral("|||"), kNoImageIconIndex, QStringLiteral("No Image"));
}

QString GetTypeDescription(int index)
{
    if (index < 0 || index >= kPictureExtensionCount) {
        return {};
    }
    const QString extension = PictureExtensions[index].toString();
    QString description = classDescription(extension);
    if (description.isEmpty()) {
        description = mimeDescription(extension);
    }
    // Lookup order is the registry class, then an image MIME type, then the built-in
    // AssocDescriptions entry.
    return description.isEmpty() ? AssocDescriptions.at(index) : description;
}

void RefreshTypeDescriptions()
{
    for (int i = 0; i < kPictureExtensionCount; ++i) {
        // Matched by position, so this holds only while the first entries are the picture
        // extensions that BuildFileTypes added in order.
        FileTypes.SetDescription(i, GetTypeDescription(i));
    }
}

int GetFileTypeIndex(QStringView fileName)
{
    // One snapshot serves both the lookup and the size, so a concurrent rebuild cannot mix tables.
    const auto table = FileTypes.snapshot();
    const QString extension = GetUpperExt(fileName);
    const int index = extension.isEmpty() ? -1 : table->indexOf(extension);
    // A missing or unknown extension gives the last entry, and an empty table gives -1.
    return index >= 0 ? index : static_cast<int>(table->entries.size()) - 1;
}
