/*
 * Keeps a cursor into a shared Hive: a current key path, a read-only flag and a flag for changes
 * made through this object. Key names are resolved against the current path unless they start with
 * a backslash, and typed values are read and written on the current key only. Changes are saved by
 * flushing the hive when the key is closed, when the object is destroyed or when flush() is
 * called.
 */
#include "platform/registry/Registry.h"

#include <QtEndian>

#include <cstring>

namespace vimbrel::registry {

Registry::Registry(RootKey root)
    : m_hive(Hive::forRoot(root))
{
}

Registry::Registry(std::shared_ptr<Hive> hive)
    : m_hive(std::move(hive))
{
}

Registry::~Registry()
{
    closeKey();
}

void Registry::setRootKey(RootKey root)
{
    closeKey();
    m_hive = Hive::forRoot(root);
}

// "\Software\Kestrane" resolves to Software, Kestrane whatever the current key; "History" under
// that current key gives Software, Kestrane, History, and an empty key gives the current key
// itself.
QStringList Registry::resolve(QStringView key) const
{
    const QStringList parts = splitKeyPath(key);
    if (key.startsWith(QLatin1Char('\\'))) {
        return parts;
    }
    return m_path + parts;
}

// On failure the current key stays as it was. Creating a key sets the changed flag so the new key
// is saved when closed; opening always gives write access.
bool Registry::openKey(QStringView key, bool canCreate)
{
    const QStringList path = resolve(key);
    const bool exists = m_hive->keyExists(path);
    if (!exists && !(canCreate && m_hive->createKey(path))) {
        return false;
    }
    m_changed = m_changed || !exists;
    m_path = path;
    m_readOnly = false;
    return true;
}

// write and deleteValue then return false until another key is opened or the key is closed.
bool Registry::openKeyReadOnly(QStringView key)
{
    const QStringList path = resolve(key);
    if (!m_hive->keyExists(path)) {
        return false;
    }
    m_path = path;
    m_readOnly = true;
    return true;
}

// Saves only when this object changed something, then goes back to the root (the empty path) with
// write access.
void Registry::closeKey()
{
    if (m_changed) {
        m_hive->flush();
        m_changed = false;
    }
    m_path.clear();
    m_readOnly = false;
}

// The flag is cleared even when writing fails; the hive itself keeps its changes pending and saves
// any change, also one made through another object.
bool Registry::flush()
{
    m_changed = false;
    return m_hive->flush();
}

// The result has no leading backslash, so handing it back to openKey is taken as relative to the
// current key.
QString Registry::currentPath() const
{
    return m_path.join(QLatin1Char('\\'));
}

bool Registry::keyExists(QStringView key) const
{
    return m_hive->keyExists(resolve(key));
}

bool Registry::valueExists(QStringView name) const
{
    return m_hive->value(m_path, name).has_value();
}

std::optional<ValueType> Registry::dataType(QStringView name) const
{
    const auto value = m_hive->value(m_path, name);
    return value ? std::optional<ValueType>(value->type) : std::nullopt;
}

QStringList Registry::valueNames() const
{
    return m_hive->valueNames(m_path);
}

QStringList Registry::keyNames() const
{
    return m_hive->subKeyNames(m_path);
}

bool Registry::hasSubKeys() const
{
    return !keyNames().isEmpty();
}

bool Registry::deleteKey(QStringView key)
{
    const bool deleted = m_hive->deleteKey(resolve(key));
    m_changed = m_changed || deleted;
    return deleted;
}

bool Registry::deleteValue(QStringView name)
{
    if (m_readOnly) {
        return false;
    }
    const bool deleted = m_hive->deleteValue(m_path, name);
    m_changed = m_changed || deleted;
    return deleted;
}

// The stored type must match: an Integer value read as a string gives the default, with no
// conversion.
QString Registry::readString(QStringView name, const QString &defaultValue) const
{
    const auto value = m_hive->value(m_path, name);
    return value && value->type == ValueType::String ? value->text : defaultValue;
}

int Registry::readInteger(QStringView name, int defaultValue) const
{
    const auto value = m_hive->value(m_path, name);
    return value && value->type == ValueType::Integer ? value->number : defaultValue;
}

bool Registry::readBool(QStringView name, bool defaultValue) const
{
    return readInteger(name, defaultValue ? 1 : 0) != 0;
}

QByteArray Registry::readBinaryData(QStringView name) const
{
    const auto value = m_hive->value(m_path, name);
    return value && value->type == ValueType::Binary ? value->data : QByteArray();
}

// A double is kept as 8 bytes of its bit pattern, least significant byte first, so 1.0 is stored
// as 00 00 00 00 00 00 F0 3F; any other length gives the default.
double Registry::readFloat(QStringView name, double defaultValue) const
{
    const QByteArray data = readBinaryData(name);
    if (data.size() != sizeof(double)) {
        return defaultValue;
    }
    const quint64 bits = qFromLittleEndian<quint64>(data.constData());
    double result = 0.0;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

// Fails when the key is read-only or when the current key no longer exists in the hive.
bool Registry::write(const RegistryValue &value)
{
    if (m_readOnly || !m_hive->setValue(m_path, value)) {
        return false;
    }
    m_changed = true;
    return true;
}

bool Registry::writeString(QStringView name, const QString &value)
{
    return write(RegistryValue::string(name.toString(), value));
}

bool Registry::writeInteger(QStringView name, int value)
{
    return write(RegistryValue::integer(name.toString(), value));
}

bool Registry::writeBool(QStringView name, bool value)
{
    return writeInteger(name, value ? 1 : 0);
}

bool Registry::writeBinaryData(QStringView name, const QByteArray &value)
{
    return write(RegistryValue::binary(name.toString(), value));
}

bool Registry::writeFloat(QStringView name, double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray data(sizeof bits, Qt::Uninitialized);
    qToLittleEndian(bits, data.data());
    return writeBinaryData(name, data);
}

// Reads values named "0", "1" and so on up to the first missing number, so a gap ends the list; a
// non-string entry gives an empty string so later items keep their positions.
QStringList Registry::readNumberedList(QStringView subKey) const
{
    const QStringList path = resolve(subKey);
    QStringList values;
    for (int i = 0;; ++i) {
        const auto value = m_hive->value(path, QString::number(i));
        if (!value) {
            break;
        }
        values.append(value->type == ValueType::String ? value->text : QString());
    }
    return values;
}

// Refused when the resolved path is as deep as the current key, which covers an empty subKey
// naming the current key (or the root) and an absolute path of the same depth. replaceKey drops
// the old values, so writing two items over a list of five leaves only "0" and "1".
bool Registry::writeNumberedList(QStringView subKey, const QStringList &values)
{
    const QStringList path = resolve(subKey);
    if (m_readOnly || path.size() == m_path.size()) {
        return false;
    }
    QList<RegistryValue> list;
    list.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        list.append(RegistryValue::string(QString::number(i), values.at(i)));
    }
    m_hive->replaceKey(path, list);
    m_changed = true;
    return true;
}

} // namespace vimbrel::registry
