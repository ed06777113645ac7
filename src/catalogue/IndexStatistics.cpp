/*
 * Decides from the catalogue's generators whether index statistics are stale and, if so,
 * recomputes them. Each helper runs one statement on the shared query, closing it before and
 * after. The main function sums every user generator except the mark and compares that sum with
 * the mark's value. After recomputing, it advances the mark so that it equals the new sum.
 */
#include "catalogue/IndexStatistics.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"

#include <QStringList>
#include <QtGlobal>

namespace {

const char kMarkGenerator[] = "GEN_INDEX_STATISTICS";

QString quotedName(const QString &name)
{
    // Wraps the name in double quotes and doubles any quote inside, so the whole name reads as one
    // identifier.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QStringList names(vimbrel::db::Query &q, const QString &sql)
{
    q.close();
    q.setSql(sql);
    q.open();
    QStringList result;
    for (; !q.eof(); q.next()) {
        // The catalogue's name columns are fixed-width and come back padded with blanks.
        result << q.field(0).asString().trimmed();
    }
    q.close();
    return result;
}

qint64 generatorValue(vimbrel::db::Query &q, const QString &name)
{
    q.close();
    // An increment of 0 reads the generator without changing it.
    q.setSql(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(quotedName(name)));
    q.open();
    const qint64 value = q.field(0).asInt64();
    q.close();
    return value;
}

} // namespace

void RefreshStaleIndexStatistics(vimbrel::db::Connection &connection)
{
    // Statistics are committed on their own; inside a unit a failure would also undo the caller's work.
    if (connection.inTransaction()) {
        return;
    }
    vimbrel::db::Query q(connection);
    try {
        const QString mark = QString::fromLatin1(kMarkGenerator);
        // Every table fills its ids from a generator, so their sum follows the rows ever inserted.
        const QStringList generators = names(
            q, QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        if (!generators.contains(mark)) {
            return;
        }
        qint64 rows = 0;
        for (const QString &name : generators) {
            if (name != mark) {
                // A negative generator adds nothing to the sum.
                rows += qMax<qint64>(0, generatorValue(q, name));
            }
        }
        const qint64 rowsAtLastRefresh = generatorValue(q, mark);
        // Example: with 5000 at the last refresh, 9000 rows wait, while 10001 rows trigger a
        // refresh.
        if (rows < kIndexStatisticsMinRows || rows <= 2 * rowsAtLastRefresh) {
            return;
        }
        const QStringList indexes = names(q,
            QStringLiteral("SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND "
                           "COALESCE(RDB$INDEX_INACTIVE, 0) = 0"));
        for (const QString &index : indexes) {
            q.close();
            q.setSql(QStringLiteral("SET STATISTICS INDEX %1").arg(quotedName(index)));
            q.execSql();
        }
        q.close();
        // Adding rows minus the old mark sets the mark to rows: 5000 plus 7000 gives 12000. This
        // runs after every index is done, so a failure above leaves the mark as it was and the
        // next call tries again.
        q.setSql(QStringLiteral("SELECT GEN_ID(%1, CAST(:Grown AS BIGINT)) FROM RDB$DATABASE").arg(quotedName(mark)));
        q.setInteger(QStringLiteral("Grown"), rows - rowsAtLastRefresh);
        q.open();
        q.close();
    } catch (const vimbrel::db::Error &error) {
        // Only plans suffer from old statistics; the catalogue works on.
        qWarning("Index statistics not brought up to date: %s", error.what());
    }
}
