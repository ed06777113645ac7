#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

namespace vimbrel::registry {

enum class RootKey { CurrentUser, ClassesRoot };

enum class ValueType { String, Integer, Binary };

// One named value of a key; `text` holds a String value, `number` an Integer (32-bit) value, `data` a Binary value.
struct RegistryValue {
    QString name;
    ValueType type = ValueType::String;
    QString text;
    qint32 number = 0;
    QByteArray data;

    static RegistryValue string(const QString &name, const QString &text);
    static RegistryValue integer(const QString &name, qint32 number);
    static RegistryValue binary(const QString &name, const QByteArray &data);
};

// A tree of keys and values kept in memory and stored in one text file per hive. Key and value names match
// without regard to letter case and keep the case they were created with. Every call is safe from any thread:
// one mutex guards the tree; saving writes a snapshot through a temporary file that replaces the old one in one
// step, so a crash never leaves a half-written file. Keys are addressed by their component list from the root.
class Hive {
public:
    // The process's shared hive of a root key, in $XDG_CONFIG_HOME/Kestrane/Vimbrel/; every caller gets the same
    // object for as long as the configuration folder is the same.
    static std::shared_ptr<Hive> forRoot(RootKey root);
    // A hive on the given file, loaded at once (a missing file is an empty hive). A value or key that cannot be read
    // is left out alone (its readers get their defaults); a file that cannot be read at all gives an empty hive.
    // Either way the file is first copied aside as "<name>.damaged-<yyyyMMdd-HHmmss>" (each damage its own copy) and
    // the repaired tree is saved at the next flush. Temporary files a killed writer left beside it are removed.
    static std::shared_ptr<Hive> open(const QString &fileName);

    explicit Hive(const QString &fileName);
    ~Hive(); // saves pending changes
    Hive(const Hive &) = delete;
    Hive &operator=(const Hive &) = delete;

    QString fileName() const { return m_fileName; }

    // The copy kept of a damaged file when loading repaired it, once: later calls give an empty string.
    QString takeRepairedCopy();

    // Saves when something changed since the last save; false when the file could not be written (the changes
    // stay pending and the old file stays whole).
    bool flush();
    // Saves unconditionally.
    bool save();

    bool keyExists(const QStringList &path) const;
    // Creates the key and its missing parents; false only for an invalid path (an empty component).
    bool createKey(const QStringList &path);
    // Deletes the key with all its subkeys and values; false when it does not exist or is the root.
    bool deleteKey(const QStringList &path);
    QStringList subKeyNames(const QStringList &path) const;
    QStringList valueNames(const QStringList &path) const;
    std::optional<RegistryValue> value(const QStringList &path, QStringView name) const;
    // Sets a value of an existing key (replacing one of the same name, letter case aside); false when the key
    // does not exist.
    bool setValue(const QStringList &path, const RegistryValue &value);
    bool deleteValue(const QStringList &path, QStringView name);
    // Replaces the key (never the root) by a fresh one holding exactly these values, in one step (no reader sees
    // a mix of old and new).
    void replaceKey(const QStringList &path, const QList<RegistryValue> &values);

private:
    struct Key;
    const Key *find(const QStringList &path) const;
    Key *find(const QStringList &path);
    Key *make(const QStringList &path);
    void load();
    void removeLeftoverTemporaries();
    QByteArray serialize() const;

    const QString m_fileName;
    mutable std::mutex m_mutex; // guards m_root and m_dirty
    std::mutex m_saveMutex; // orders saves: a later snapshot is never overwritten by an earlier one
    std::unique_ptr<Key> m_root;
    bool m_dirty = false;
    QString m_repairedCopy; // guarded by m_mutex
};

// Splits "\Software\Kestrane\Vimbrel" (or a relative "History") into its non-empty components.
QStringList splitKeyPath(QStringView key);

} // namespace vimbrel::registry
