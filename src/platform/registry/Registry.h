#pragma once

#include "platform/registry/Hive.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace vimbrel::registry {

// A cursor on one key of a hive, for the window settings: open a key (absolute when
// it starts with a backslash, else below the open key), read and write its values, list and delete.
// Reads of a missing value, or of a value of another type, give the default. Writes go to the shared hive at once
// (other objects see them) and reach the file on closeKey(), flush() or destruction.
// One object belongs to one thread; several objects on several threads may share the hive.
class Registry {
public:
    explicit Registry(RootKey root = RootKey::CurrentUser);
    explicit Registry(std::shared_ptr<Hive> hive);
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    // Switches to the process's hive of that root key and closes the open key.
    void setRootKey(RootKey root);
    Hive &hive() const { return *m_hive; }

    // Opens the key; with canCreate the key and its parents are created when missing. False when it does not
    // exist (and may not be created); the previously open key stays open then.
    bool openKey(QStringView key, bool canCreate);
    // Opens an existing key for reading only: writes through this object are refused until the next open.
    bool openKeyReadOnly(QStringView key);
    // Saves the hive when this object changed it; the root key is current afterwards.
    void closeKey();
    // Saves pending changes of the hive now.
    bool flush();
    // The open key's path as it was asked for, without a leading backslash ("Software\Kestrane\Vimbrel"); empty
    // at the root.
    QString currentPath() const;

    bool keyExists(QStringView key) const;
    bool valueExists(QStringView name) const;
    std::optional<ValueType> dataType(QStringView name) const;
    QStringList valueNames() const;
    QStringList keyNames() const;
    bool hasSubKeys() const;
    // Deletes the key (absolute, or below the open key) with all its subkeys and values.
    bool deleteKey(QStringView key);
    bool deleteValue(QStringView name);

    QString readString(QStringView name, const QString &defaultValue = {}) const;
    int readInteger(QStringView name, int defaultValue = 0) const;
    // Stored as an integer 0 or 1; any non-zero integer is true.
    bool readBool(QStringView name, bool defaultValue = false) const;
    QByteArray readBinaryData(QStringView name) const;
    // Stored as eight bytes of binary data (an IEEE double, little-endian).
    double readFloat(QStringView name, double defaultValue = 0.0) const;

    // False when the key is open read-only or was deleted meanwhile.
    bool writeString(QStringView name, const QString &value);
    bool writeInteger(QStringView name, int value);
    bool writeBool(QStringView name, bool value);
    bool writeBinaryData(QStringView name, const QByteArray &value);
    bool writeFloat(QStringView name, double value);

    // A list kept as the values "0", "1", ... of a subkey of the open key: read from "0" up to the first missing
    // number; written by replacing the whole subkey, so no stale entry of a longer old list remains.
    QStringList readNumberedList(QStringView subKey) const;
    bool writeNumberedList(QStringView subKey, const QStringList &values);

private:
    QStringList resolve(QStringView key) const;
    bool write(const RegistryValue &value);

    std::shared_ptr<Hive> m_hive;
    QStringList m_path; // components of the open key; empty is the root
    bool m_readOnly = false;
    bool m_changed = false;
};

} // namespace vimbrel::registry
