#pragma once

#include "platform/db/DateTime.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Firebird {
class IStatement;
class IMessageMetadata;
class IResultSet;
class ITransaction;
} // namespace Firebird

namespace vimbrel::db {

class Connection;
class Query;

// One column of the current row; NULL reads as 0, 0.0, "" or an empty blob. Valid while its query stays open
// on the same row.
class Field {
public:
    bool isNull() const;
    int asInteger() const { return static_cast<int>(asInt64()); }
    // Floating-point columns are rounded to the nearest integer.
    qint64 asInt64() const;
    double asDouble() const;
    QString asString() const;
    TDateTime asDateTime() const;
    QByteArray asBlob() const;
    QString name() const;

private:
    friend class Query;
    Field(const Query *query, int index)
        : m_query(query)
        , m_index(index)
    {
    }
    const unsigned char *data() const;
    const Query *m_query;
    int m_index;
};

// A statement on a Connection in the shape the catalogue code uses: SQL text set line by line, ":Name" parameters
// bound by name (letter case aside; a name may occur more than once; an unset parameter is NULL), then open()
// for a result read row by row, or execSql(). Parameter values stay until the text changes; the text stays
// prepared, so running it again costs no new prepare.
//
// Outside a unit of work an executed statement commits at once, and an open result reads in a snapshot of its own
// that ends at close(). Not thread-safe: callers hold DatabaseLock from setting the text to reading the last value.
class Query {
public:
    // A query that outlives its connection only reports that it is not connected.
    explicit Query(Connection &connection);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    void setSql(const QString &text);
    void addSql(const QString &line);
    void clearSql();
    QString sql() const { return m_lines.join(QLatin1Char('\n')); }
    // The first line of the text, "" when empty: lets a caller keep a prepared text when it is already set.
    QString firstLine() const { return m_lines.isEmpty() ? QString() : m_lines.first(); }

    void setInteger(const QString &name, qint64 value);
    void setDouble(const QString &name, double value);
    void setString(const QString &name, const QString &value);
    void setDateTime(const QString &name, TDateTime value);
    void setBlob(const QString &name, const QByteArray &value);
    void setNull(const QString &name);

    // Runs the statement and keeps its result (also the row of "INSERT ... RETURNING"). Throws Error.
    void open();
    // Runs the statement; a RETURNING row can be read afterwards as after open(). Throws Error.
    void execSql();
    void close();
    bool isOpen() const { return m_open; }

    bool eof() const { return m_position >= m_base + m_rows.size(); }
    void next();
    // Back to the first row (a result read past its first rows is read again for that).
    void first();
    // Fetches every row first, so the count is exact; the position stays.
    int recordCount();
    qint64 rowsAffected() const { return m_rowsAffected; }

    int fieldCount() const { return static_cast<int>(m_prepared ? m_prepared->fields.size() : 0); }
    Field field(int index) const;
    // By column alias or name, letter case aside; throws Error for an unknown name.
    Field fieldByName(const QString &name) const;

private:
    friend class Connection;
    friend class Field;

    struct Value {
        enum Kind { Null, Integer, Double, String, DateTime, Blob } kind = Null;
        qint64 integer = 0;
        double real = 0;
        QByteArray bytes;
    };
    struct FieldInfo {
        QString name;
        QString alias;
        unsigned type = 0;
        int subType = 0;
        int scale = 0;
        unsigned length = 0;
        unsigned offset = 0;
        unsigned nullOffset = 0;
    };
    struct Prepared {
        Firebird::IStatement *statement = nullptr;
        Firebird::IMessageMetadata *output = nullptr;
        unsigned outputLength = 0;
        bool hasCursor = false;
        bool isDdl = false;
        std::vector<QString> parameters; // position -> upper-case name
        std::vector<FieldInfo> fields;
        // The input message of the last run and what described it (each value's kind and room), kept so that a
        // statement run row after row with alike values is not described anew each time.
        Firebird::IMessageMetadata *input = nullptr;
        std::vector<std::uint32_t> inputShape;
    };

    Prepared *prepare();
    void freePrepared(Prepared &prepared);
    void releaseHandles();
    void dropCachedStatements(const void *keep);
    void unitEnding();
    void connectionGone();
    void run(bool forResult);
    void fetchOne();
    void fetchAll();
    void endOwnTransaction(bool commit);
    void bind(const QString &name, Value value);
    std::string context() const;
    const FieldInfo &info(int index) const;
    QByteArray readBlob(const unsigned char *id) const;

    Connection *m_connection; // null once the connection is destroyed
    QStringList m_lines;
    QHash<QString, Value> m_values;
    std::unordered_map<std::string, std::unique_ptr<Prepared>> m_cache;
    Prepared *m_prepared = nullptr;
    bool m_textChanged = true;

    Firebird::ITransaction *m_transaction = nullptr; // the one the result reads in
    bool m_ownTransaction = false;
    Firebird::IResultSet *m_cursor = nullptr;
    std::vector<std::vector<unsigned char>> m_rows; // rows m_base onwards
    std::vector<unsigned char> m_spare;
    std::size_t m_base = 0;
    std::size_t m_position = 0;
    bool m_keepRows = false;
    bool m_open = false;
    qint64 m_rowsAffected = 0;
};

} // namespace vimbrel::db
