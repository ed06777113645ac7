#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>

// The type of a file: its icon in the detail list's image lists and its description.
class TExtInfo {
public:
    int IconIndex = 0;
    QString Description;
};

// The file-type table: upper-case extensions with their TExtInfo, looked up without regard to letter case.
// Built on the main thread before any worker starts; afterwards only descriptions change. Every read works on an
// immutable snapshot, so worker threads may look up and read while the main thread replaces descriptions; a sort
// that must see one set of descriptions throughout takes snapshot() once.
class TFileTypeList {
public:
    struct Entry {
        QString Extension;
        TExtInfo Info;
    };
    // One immutable state of the table.
    struct Snapshot {
        QList<Entry> entries;
        QHash<QString, int> index; // upper-case extension -> entry
        int indexOf(QStringView extension) const;
    };

    std::shared_ptr<const Snapshot> snapshot() const;

    int Count() const;
    // The entry of an extension (letter case aside), -1 when absent.
    int IndexOf(QStringView extension) const;
    // Out-of-range indexes give an empty text, icon -1.
    QString Strings(int index) const;
    QString Description(int index) const;
    int IconIndex(int index) const;

    void Add(const QString &extension, const TExtInfo &info);
    // Out-of-range indexes are ignored.
    void SetDescription(int index, const QString &description);
    void Clear();

private:
    mutable std::mutex m_mutex; // guards m_snapshot (the pointer, not what it points to)
    std::shared_ptr<const Snapshot> m_snapshot = std::make_shared<Snapshot>();
};

extern TFileTypeList FileTypes;

inline constexpr int kNoImageIconIndex = 19;

// Appends one entry to FileTypes.
void AddFileType(const QString &extension, int iconIndex, const QString &description);
// Empties FileTypes and fills it with the 28 picture extensions and the last entry "|||" / "No Image".
void BuildFileTypes();
// The description of picture extension i (0 to 27): the description of the class the associations layer gives the
// extension, else the desktop's MIME description of an image type with that extension, else the association text.
QString GetTypeDescription(int index);
// Reads the 28 descriptions again; the last entry keeps "No Image".
void RefreshTypeDescriptions();
// The FileTypes entry of the file's extension (letter case aside); the last entry when the table lacks it, and
// for a name without extension. Safe from any thread.
int GetFileTypeIndex(QStringView fileName);
