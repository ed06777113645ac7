/*
 * Copies a catalogue template into a per-test folder and opens the data module on it. Upgraded
 * copies come from a per-process cached upgraded template, so the upgrade runs once per process
 * after it succeeds. open() and close() bracket the module's lifetime with ClearCatalogueState.
 * exec(), scalar() and addFileRow() all go through open(), so they connect on first use.
 */
#include "support/TempCatalogue.h"

#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "catalogue/PeopleList.h"
#include "platform/db/DatabaseLock.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <mutex>

namespace vimbrel::test {

QString TempCatalogue::templatePath()
{
    return resourceFolder() + QStringLiteral("/Base.new");
}

namespace {

// The template upgraded once per process: an upgrade costs about a second of schema changes.
QString upgradedTemplate()
{
    static std::mutex mutex;
    static QString path;
    std::lock_guard<std::mutex> lock(mutex);
    // An empty path means no upgrade has succeeded yet, so a failed copy is retried on the next
    // call; the mutex keeps parallel callers from upgrading twice.
    if (path.isEmpty() && QFileInfo::exists(TempCatalogue::templatePath())) {
        const QString target = makeTempFolder(QStringLiteral("template")) + QStringLiteral("/Upgraded.fdb");
        if (QFile::copy(TempCatalogue::templatePath(), target)) {
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
            // Constructing the data module on the copy connects and upgrades it; the module is
            // destroyed at the end of the block, leaving the upgraded file for later copies.
            TdmDark module(target);
            path = target;
        }
    }
    return path;
}

} // namespace

TempCatalogue::TempCatalogue(Kind kind, const QString &fileName)
{
    m_folder = makeTempFolder(QStringLiteral("catalogue"));
    // The upgraded source is empty when the template is missing or its copy failed.
    const QString source = kind == Bare ? templatePath() : upgradedTemplate();
    if (source.isEmpty() || !QFileInfo::exists(source)) {
        ADD_FAILURE() << "no catalogue template at " << templatePath().toStdString();
        return;
    }
    const QString target = m_folder + QLatin1Char('/') + fileName;
    if (!QFile::copy(source, target)) {
        ADD_FAILURE() << "cannot copy the template to " << target.toStdString();
        return;
    }
    // QFile::copy carries over the source's permissions, so owner write access is set here in case
    // the source lacks it.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    m_path = target;
}

TempCatalogue::~TempCatalogue()
{
    close();
}

TdmDark &TempCatalogue::open()
{
    if (!m_module) {
        // State left by an earlier catalogue is cleared before connecting, so it cannot leak into
        // this one.
        ClearCatalogueState();
        m_module = std::make_unique<TdmDark>(m_path);
    }
    return *m_module;
}

void TempCatalogue::close()
{
    if (m_module) {
        m_module.reset();
        ClearCatalogueState();
    }
}

void TempCatalogue::exec(const QString &sql)
{
    vimbrel::db::DatabaseLockGuard lock(DatabaseLock);
    auto &q = open().zMyQuery;
    q.close();
    q.setSql(sql);
    q.execSql();
    q.close();
}

qint64 TempCatalogue::scalar(const QString &sql)
{
    vimbrel::db::DatabaseLockGuard lock(DatabaseLock);
    auto &q = open().zMyQuery;
    q.close();
    q.setSql(sql);
    q.open();
    // -999 marks an empty result, so a query with no row is told apart from a count of 0.
    const qint64 value = q.eof() ? -999 : q.field(0).asInt64();
    q.close();
    return value;
}

std::int32_t TempCatalogue::addFileRow(
    const QString &folder, const QString &name, std::int32_t album, const QDateTime &date)
{
    // Opened first so GetCatalogID and AddFileRecord run against this catalogue.
    open();
    TImageFileInfo info;
    info.FileName = name;
    // The upper-cased text after the last dot: photo.jpg gives JPG, and a name without a dot gives
    // the whole name upper-cased.
    info.TypeName = name.section(QLatin1Char('.'), -1).toUpper();
    info.CatalogID = GetCatalogID(folder);
    info.CategoryID = album;
    info.FileDate = vimbrel::db::toDateTime(date);
    return AddFileRecord(&info);
}

} // namespace vimbrel::test
