// Entry point of Vimbrel. Until the main window exists it opens the catalogue, brings its schema up to date and
// prints what it holds.
#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "catalogue/PeopleList.h"
#include "platform/db/DatabaseLock.h"
#include "platform/db/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>

namespace {

QString defaultCatalogue()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
        + QStringLiteral("/Kestrane/Vimbrel/Base.fdb");
}

// A missing catalogue becomes a copy of the template beside the executable, written under a temporary name
// first so that an interrupted copy never looks like a catalogue.
bool ensureCatalogue(const QString &path, QString &error)
{
    if (QFileInfo::exists(path)) {
        return true;
    }
    const QString templateFile = QCoreApplication::applicationDirPath() + QStringLiteral("/Base.new");
    if (!QFileInfo::exists(templateFile)) {
        error = QStringLiteral("the catalogue template %1 is missing").arg(templateFile);
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("cannot create the folder %1").arg(folder);
        return false;
    }
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(templateFile, partial)) {
        error = QStringLiteral("cannot copy the template to %1").arg(partial);
        return false;
    }
    QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        error = QStringLiteral("cannot create %1").arg(path);
        return false;
    }
    return true;
}

QString quotedName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void printCatalogue(QTextStream &out)
{
    vimbrel::db::DatabaseLockGuard lock(DatabaseLock);
    auto &q = dmDark->zMyQuery;
    auto &count = dmDark->zMyQueryAdd;
    q.close();
    q.setSql(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NULL AND "
                            "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$RELATION_NAME"));
    q.open();
    out << "Tables:\n";
    for (; !q.eof(); q.next()) {
        const QString table = q.field(0).asString();
        count.close();
        count.setSql(QStringLiteral("SELECT COUNT(*) FROM ") + quotedName(table));
        count.open();
        out << "  " << table.leftJustified(18) << ' ' << count.field(0).asInt64() << " rows\n";
        count.close();
    }
    q.close();

    LoadPeopleList();
    out << "People: " << PeopleList.Count() << '\n';
    for (int i = 0; i < PeopleList.Count(); ++i) {
        out << "  " << PeopleList.Strings(i).trimmed() << '\n';
    }

    q.setSql(QStringLiteral("SELECT ID FROM CATEGORIES ORDER BY ID"));
    q.open();
    std::vector<std::int32_t> albums;
    for (; !q.eof(); q.next()) {
        albums.push_back(q.field(0).asInteger());
    }
    q.close();
    out << "Albums: " << albums.size() << '\n';
    for (const std::int32_t id : albums) {
        out << "  " << GetAlbumPath(id) << '\n';
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vimbrel"));
    QTextStream out(stdout);
    const QStringList arguments = QCoreApplication::arguments();
    const bool given = arguments.size() > 1;
    const QString path = given ? QFileInfo(arguments.at(1)).absoluteFilePath() : defaultCatalogue();

    // Only the default catalogue is made when missing: a mistyped path given by hand should not become a new file.
    QString error;
    if (given && !QFileInfo::exists(path)) {
        std::fprintf(stderr, "vimbrel: no catalogue at %s\n", qPrintable(path));
        return 1;
    }
    if (!ensureCatalogue(path, error)) {
        std::fprintf(stderr, "vimbrel: %s\n", qPrintable(error));
        return 1;
    }
    try {
        TdmDark module(path);
        out << "Vimbrel 1.9.0\nCatalogue: " << path << '\n';
        printCatalogue(out);
    } catch (const vimbrel::db::Error &failure) {
        out.flush();
        std::fprintf(stderr, "vimbrel: cannot open the catalogue %s:\n%s\n", qPrintable(path), failure.what());
        return 1;
    }
    return 0;
}
