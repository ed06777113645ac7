/*
 * Holds a tree of keys in memory, each with named string, integer and binary values, and stores
 * the tree as one indented JSON file. forRoot hands out one shared Hive per file; open builds a
 * Hive, and load reads the file, copying a damaged file aside and noting the copy for
 * takeRepairedCopy. Every public read or write takes m_mutex and walks the tree through find or
 * make, matching key and value names without regard to case, and every change sets m_dirty. flush
 * and the destructor write only when dirty. save serialises under m_mutex and writes through
 * QSaveFile under a separate mutex, so two saves never interleave.
 */
#include "platform/registry/Hive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <map>
#include <utility>

namespace vimbrel::registry {

namespace {

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// load reads the tree only when this top-level member equals kFormatVersion. serialize always
// writes it.
const QLatin1String kFormatKey("vimbrelRegistry");
constexpr int kFormatVersion = 1;

QString configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Kestrane/Vimbrel/");
}

} // namespace

RegistryValue RegistryValue::string(const QString &name, const QString &text)
{
    RegistryValue v;
    v.name = name;
    v.type = ValueType::String;
    v.text = text;
    return v;
}

RegistryValue RegistryValue::integer(const QString &name, qint32 number)
{
    RegistryValue v;
    v.name = name;
    v.type = ValueType::Integer;
    v.number = number;
    return v;
}

RegistryValue RegistryValue::binary(const QString &name, const QByteArray &data)
{
    RegistryValue v;
    v.name = name;
    v.type = ValueType::Binary;
    v.data = data;
    return v;
}

struct Hive::Key {
    QString name;
    std::vector<std::unique_ptr<Key>> children;
    QList<RegistryValue> values;

    // Returns the first child whose name matches without regard to case, or null. Callers rely on
    // this to keep sibling names unique.
    Key *child(QStringView childName) const
    {
        for (const auto &c : children) {
            if (sameName(c->name, childName)) {
                return c.get();
            }
        }
        return nullptr;
    }

    qsizetype valueIndex(QStringView valueName) const
    {
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (sameName(values.at(i).name, valueName)) {
                return i;
            }
        }
        return -1;
    }

    QJsonObject toJson() const
    {
        QJsonObject object;
        object.insert(QStringLiteral("name"), name);
        QJsonArray valueArray;
        for (const RegistryValue &v : values) {
            QJsonObject jv;
            jv.insert(QStringLiteral("name"), v.name);
            switch (v.type) {
            case ValueType::String:
                jv.insert(QStringLiteral("type"), QStringLiteral("string"));
                jv.insert(QStringLiteral("data"), v.text);
                break;
            case ValueType::Integer:
                jv.insert(QStringLiteral("type"), QStringLiteral("integer"));
                jv.insert(QStringLiteral("data"), v.number);
                break;
            case ValueType::Binary:
                jv.insert(QStringLiteral("type"), QStringLiteral("binary"));
                // Bytes are stored as a hex string; fromJson turns them back with fromHex.
                jv.insert(QStringLiteral("data"), QString::fromLatin1(v.data.toHex()));
                break;
            }
            valueArray.append(jv);
        }
        object.insert(QStringLiteral("values"), valueArray);
        QJsonArray keyArray;
        for (const auto &c : children) {
            keyArray.append(c->toJson());
        }
        object.insert(QStringLiteral("keys"), keyArray);
        return object;
    }

    // Reads what is well-formed; each value or subkey that is not is left out alone and counted in `dropped`.
    void fromJson(const QJsonObject &object, int &dropped)
    {
        // Children are checked after they are read: a child with an empty name, or one whose name
        // matches an earlier sibling without regard to case, is dropped along with its whole
        // subtree.
        name = object.value(QStringLiteral("name")).toString();
        for (const QJsonValue &item : object.value(QStringLiteral("values")).toArray()) {
            const QJsonObject jv = item.toObject();
            const QString type = jv.value(QStringLiteral("type")).toString();
            const QString valueName = jv.value(QStringLiteral("name")).toString();
            const QJsonValue data = jv.value(QStringLiteral("data"));
            if (type == QLatin1String("string") && data.isString()) {
                values.append(RegistryValue::string(valueName, data.toString()));
            } else if (type == QLatin1String("integer") && data.isDouble()) {
                // The JSON number is narrowed to qint32, the type of a stored integer.
                values.append(RegistryValue::integer(valueName, static_cast<qint32>(data.toInteger())));
            } else if (type == QLatin1String("binary") && data.isString()) {
                values.append(RegistryValue::binary(valueName, QByteArray::fromHex(data.toString().toLatin1())));
            } else {
                ++dropped;
            }
        }
        for (const QJsonValue &item : object.value(QStringLiteral("keys")).toArray()) {
            // A child whose entry is not an object is counted once, and nothing from it is read.
            auto c = std::make_unique<Key>();
            if (!item.isObject()) {
                ++dropped;
                continue;
            }
            c->fromJson(item.toObject(), dropped);
            if (c->name.isEmpty() || child(c->name)) {
                ++dropped;
                continue;
            }
            children.push_back(std::move(c));
        }
    }
};

QStringList splitKeyPath(QStringView key)
{
    QStringList parts;
    for (const QStringView part : key.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        parts.append(part.toString());
    }
    return parts;
}

// The function-local map lives until the program's statics are destroyed, so the same root always
// yields the same Hive object, and its file is read only once.
std::shared_ptr<Hive> Hive::forRoot(RootKey root)
{
    static std::mutex mutex;
    static std::map<QString, std::shared_ptr<Hive>> hives;
    const QString fileName = configFolder()
        + (root == RootKey::CurrentUser ? QStringLiteral("HKEY_CURRENT_USER.json")
                                        : QStringLiteral("HKEY_CLASSES_ROOT.json"));
    std::lock_guard lock(mutex);
    auto &hive = hives[fileName];
    if (!hive) {
        hive = open(fileName);
    }
    return hive;
}

std::shared_ptr<Hive> Hive::open(const QString &fileName)
{
    auto hive = std::make_shared<Hive>(fileName);
    hive->load();
    return hive;
}

Hive::Hive(const QString &fileName)
    : m_fileName(fileName)
    , m_root(std::make_unique<Key>())
{
}

Hive::~Hive()
{
    // Writes pending changes when the last shared_ptr is released. A failed write at this point
    // goes unreported.
    flush();
}

void Hive::load()
{
    removeLeftoverTemporaries();
    QFile file(m_fileName);
    // A missing file leaves the empty root and m_dirty unset, so nothing is written until
    // something changes.
    if (!file.exists()) {
        return;
    }
    QJsonParseError error {};
    QJsonDocument doc;
    if (file.open(QIODevice::ReadOnly)) {
        doc = QJsonDocument::fromJson(file.readAll(), &error);
        file.close();
    }
    auto root = std::make_unique<Key>();
    int dropped = 0;
    // A file that cannot be opened leaves doc null, so it is handled like one with nothing
    // readable.
    const bool readable = doc.isObject() && doc.object().value(kFormatKey).toInt() == kFormatVersion;
    if (readable) {
        root->fromJson(doc.object().value(QStringLiteral("root")).toObject(), dropped);
    }
    // The tree is taken as it stands only when every value and subkey parsed.
    if (readable && dropped == 0) {
        std::lock_guard lock(m_mutex);
        m_root = std::move(root);
        return;
    }
    // Each damaged file is kept under its own time, so a second damage never overwrites the first copy.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_fileName + QStringLiteral(".damaged-") + stamp;
    // A second damaged copy in the same second gets the suffix -2, then -3, and so on, until the
    // name is free.
    for (int n = 2; QFileInfo::exists(aside); ++n) {
        aside = m_fileName + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    }
    QFile::copy(m_fileName, aside);
    qWarning("Settings file %s held %s; kept as %s.", qPrintable(m_fileName),
        readable ? "values that could not be read, set back to their defaults" : "nothing readable", qPrintable(aside));
    std::lock_guard lock(m_mutex);
    // When nothing was readable the root stays empty. The next save then replaces the file with an
    // empty tree, and the old content survives only in the copy set aside.
    if (readable) {
        m_root = std::move(root);
    }
    // The repaired tree is written back at the next save, and the user is told once.
    m_dirty = true;
    m_repairedCopy = aside;
}

void Hive::removeLeftoverTemporaries()
{
    // A writer killed between writing and renaming leaves "<file>.XXXXXX" behind; one process owns the hive.
    const QFileInfo info(m_fileName);
    const QRegularExpression leftover(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(info.fileName())));
    QDir folder = info.absoluteDir();
    // The wildcard selects names with any six characters after the dot. The regular expression
    // then narrows these to six letters or digits, with the hive's own name escaped, so other
    // files beside it are left alone.
    for (const QString &name : folder.entryList({ info.fileName() + QStringLiteral(".??????") }, QDir::Files)) {
        if (leftover.match(name).hasMatch()) {
            folder.remove(name);
        }
    }
}

QString Hive::takeRepairedCopy()
{
    std::lock_guard lock(m_mutex);
    // Hands out the repaired copy's path once; later calls return an empty string until another
    // load repairs a file.
    return std::exchange(m_repairedCopy, QString());
}

QByteArray Hive::serialize() const
{
    // The caller must hold m_mutex, because the tree is read without locking here.
    QJsonObject top;
    top.insert(kFormatKey, kFormatVersion);
    top.insert(QStringLiteral("root"), m_root->toJson());
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

bool Hive::flush()
{
    {
        std::lock_guard lock(m_mutex);
        // The mutex is released before save, because save takes m_saveMutex first and then
        // m_mutex.
        if (!m_dirty) {
            return true;
        }
    }
    return save();
}

bool Hive::save()
{
    std::lock_guard saveLock(m_saveMutex);
    QByteArray bytes;
    {
        std::lock_guard lock(m_mutex);
        bytes = serialize();
        // Dirty is cleared under the lock, together with taking the snapshot. A change made while
        // the file is being written sets it again, so that change is saved next time.
        m_dirty = false;
    }
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    QSaveFile file(m_fileName);
    // QSaveFile writes to a temporary file and renames it over the real file only on commit, so a
    // failed or partial write leaves the old file intact.
    bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    if (ok) {
        ok = file.commit();
    } else {
        file.cancelWriting();
    }
    if (!ok) {
        std::lock_guard lock(m_mutex);
        // After a failed save the tree counts as unsaved again, so the next flush retries.
        m_dirty = true;
    }
    return ok;
}

const Hive::Key *Hive::find(const QStringList &path) const
{
    // An empty path returns the root itself. Callers must hold m_mutex.
    const Key *key = m_root.get();
    for (const QString &part : path) {
        key = key->child(part);
        if (!key) {
            return nullptr;
        }
    }
    return key;
}

Hive::Key *Hive::find(const QStringList &path)
{
    return const_cast<Key *>(std::as_const(*this).find(path));
}

Hive::Key *Hive::make(const QStringList &path)
{
    Key *key = m_root.get();
    for (const QString &part : path) {
        // Parts before an empty part have already been created and stay in the tree. Paths from
        // splitKeyPath never contain an empty part.
        if (part.isEmpty()) {
            return nullptr;
        }
        Key *next = key->child(part);
        if (!next) {
            auto created = std::make_unique<Key>();
            created->name = part;
            next = created.get();
            key->children.push_back(std::move(created));
            m_dirty = true;
        }
        key = next;
    }
    return key;
}

bool Hive::keyExists(const QStringList &path) const
{
    std::lock_guard lock(m_mutex);
    return find(path) != nullptr;
}

bool Hive::createKey(const QStringList &path)
{
    std::lock_guard lock(m_mutex);
    return make(path) != nullptr;
}

bool Hive::deleteKey(const QStringList &path)
{
    if (path.isEmpty()) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    // The parent is the path without its last part; for a one-part path that is the root.
    Key *parent = find(path.mid(0, path.size() - 1));
    if (!parent) {
        return false;
    }
    auto &children = parent->children;
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (sameName((*it)->name, path.last())) {
            // Erasing the unique_ptr frees the key and its whole subtree.
            children.erase(it);
            m_dirty = true;
            return true;
        }
    }
    return false;
}

QStringList Hive::subKeyNames(const QStringList &path) const
{
    std::lock_guard lock(m_mutex);
    QStringList names;
    if (const Key *key = find(path)) {
        for (const auto &c : key->children) {
            names.append(c->name);
        }
    }
    return names;
}

QStringList Hive::valueNames(const QStringList &path) const
{
    std::lock_guard lock(m_mutex);
    QStringList names;
    if (const Key *key = find(path)) {
        for (const RegistryValue &v : key->values) {
            names.append(v.name);
        }
    }
    return names;
}

std::optional<RegistryValue> Hive::value(const QStringList &path, QStringView name) const
{
    std::lock_guard lock(m_mutex);
    const Key *key = find(path);
    if (!key) {
        return std::nullopt;
    }
    const qsizetype index = key->valueIndex(name);
    if (index < 0) {
        return std::nullopt;
    }
    return key->values.at(index);
}

bool Hive::setValue(const QStringList &path, const RegistryValue &value)
{
    std::lock_guard lock(m_mutex);
    // Unlike replaceKey, this does not create missing keys; a missing key returns false.
    Key *key = find(path);
    if (!key) {
        return false;
    }
    const qsizetype index = key->valueIndex(value.name);
    if (index < 0) {
        key->values.append(value);
    } else {
        // The stored name keeps the case it was created with.
        RegistryValue replaced = value;
        // For example, setting size on a key that already holds Size stores the new data under the
        // name Size.
        replaced.name = key->values.at(index).name;
        key->values[index] = replaced;
    }
    m_dirty = true;
    return true;
}

bool Hive::deleteValue(const QStringList &path, QStringView name)
{
    std::lock_guard lock(m_mutex);
    Key *key = find(path);
    const qsizetype index = key ? key->valueIndex(name) : -1;
    if (index < 0) {
        return false;
    }
    key->values.removeAt(index);
    m_dirty = true;
    return true;
}

void Hive::replaceKey(const QStringList &path, const QList<RegistryValue> &values)
{
    if (path.isEmpty()) {
        return;
    }
    std::lock_guard lock(m_mutex);
    Key *key = make(path);
    if (!key) {
        return;
    }
    // Subkeys are dropped along with the old values, so afterwards the key holds exactly the given
    // list.
    key->children.clear();
    key->values.clear();
    for (const RegistryValue &v : values) {
        // Duplicates in the list are matched without regard to case, and the later entry replaces
        // the earlier one, name included. Size followed by size leaves one value named size.
        const qsizetype index = key->valueIndex(v.name);
        if (index < 0) {
            key->values.append(v);
        } else {
            key->values[index] = v;
        }
    }
    m_dirty = true;
}

} // namespace vimbrel::registry
