/*
 * Runs SQL on a Firebird attachment through its object interface and reads typed values from the
 * rows. Each Query keeps its text as lines, turns ":Name" markers into "?" and fills them from
 * values bound by upper-cased name, and caches up to 32 prepared statements keyed by their
 * substituted text. run picks a transaction (the connection's unit, its shared reading transaction
 * for cursor reads, or a write transaction of its own that it commits itself), then fetches rows
 * into a buffer list whose front rows may be released as the caller moves on. Field objects decode
 * the current row's bytes through the offsets and types recorded at prepare time. Callers set
 * text, bind, then open or execSql, walk with next and read fields; the connection reaches the
 * query through connectionGone, unitEnding and statement dropping.
 */
#include "platform/db/Query.h"

#include "platform/db/Connection.h"
#include "platform/db/FbSupport.h"

#include <ibase.h>

#include <cmath>
#include <cstring>

namespace vimbrel::db {

using namespace Firebird;

namespace {

constexpr unsigned kUtf8 = 4; // Firebird's character set id of UTF8
// Once the cache holds this many statements, prepare frees all of them except one an open result
// still reads before adding the next.
constexpr std::size_t kCacheLimit = 32;

// Parameters of the query's own transaction: snapshot isolation, read-write, and waiting on lock
// conflicts instead of failing at once.
const unsigned char kWriteTpb[] = { isc_tpb_version3, isc_tpb_concurrency, isc_tpb_write, isc_tpb_wait };

// A marker must start with a letter or underscore, so "::" and ":1" stay as text.
bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Skips leading whitespace and takes the run of letters, upper-cased: "  select 1" gives "SELECT";
// text starting with a comment gives an empty keyword.
QString firstKeyword(const QString &text)
{
    int i = 0;
    while (i < text.size() && text[i].isSpace()) {
        ++i;
    }
    int j = i;
    while (j < text.size() && text[j].isLetter()) {
        ++j;
    }
    return text.mid(i, j - i).toUpper();
}

// Statements whose bodies may hold ":variable" references of the procedural language: sent as they stand.
bool holdsProceduralCode(const QString &keyword)
{
    return keyword == QLatin1String("CREATE") || keyword == QLatin1String("ALTER")
        || keyword == QLatin1String("RECREATE") || keyword == QLatin1String("EXECUTE")
        || keyword == QLatin1String("DECLARE");
}

// Replaces each ":Name" outside literals, quoted names and comments with "?" and lists the names in order.
QString substituteParameters(const QString &text, std::vector<QString> &names)
{
    // Such statements come back unchanged with no names, so they run without input parameters.
    if (holdsProceduralCode(firstKeyword(text))) {
        return text;
    }
    QString out;
    out.reserve(text.size());
    const int n = static_cast<int>(text.size());
    for (int i = 0; i < n;) {
        const QChar c = text[i];
        // Quoted literal or quoted name: a doubled quote is an escaped quote and scanning goes on;
        // an unclosed quote runs to the end of the text and is copied whole.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (text[j] == c) {
                    if (j + 1 < n && text[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += text.mid(i, j + 1 - i);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
            int j = static_cast<int>(text.indexOf(QLatin1Char('\n'), i));
            j = j < 0 ? n : j;
            out += text.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            int j = static_cast<int>(text.indexOf(QLatin1String("*/"), i + 2));
            j = j < 0 ? n : j + 2;
            out += text.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(text[i + 1])) {
            int j = i + 1;
            while (j < n && isNamePart(text[j])) {
                ++j;
            }
            names.push_back(text.mid(i + 1, j - i - 1).toUpper());
            out += QLatin1Char('?');
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// memcpy reads a value at any byte offset of a message buffer, with no alignment demand on the
// pointer.
template <typename T> T readAt(const unsigned char *p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <typename T> void writeAt(unsigned char *p, T value)
{
    std::memcpy(p, &value, sizeof value);
}

// Applies a decimal scale: 12345 with scale -2 gives 123.45.
double scaled(qint64 value, int scale)
{
    return scale == 0 ? static_cast<double>(value) : static_cast<double>(value) * std::pow(10.0, scale);
}

} // namespace

// The query stays registered with its connection for its whole life; the destructor unregisters it
// unless connectionGone has already cleared m_connection.
Query::Query(Connection &connection)
    : m_connection(&connection)
{
    m_connection->registerQuery(this);
}

Query::~Query()
{
    releaseHandles();
    if (m_connection) {
        m_connection->unregisterQuery(this);
    }
}

// Clearing first closes any open result and forgets every bound value.
void Query::setSql(const QString &text)
{
    clearSql();
    m_lines = text.split(QLatin1Char('\n'));
}

// Changing the text closes the result and drops all bound values, so values are bound once the
// text is complete.
void Query::addSql(const QString &line)
{
    close();
    m_lines.append(line);
    m_textChanged = true;
    m_values.clear();
}

void Query::clearSql()
{
    close();
    m_lines.clear();
    m_textChanged = true;
    m_values.clear();
}

// Names are upper-cased to match the upper-cased names substituteParameters collects, so binding
// is case-insensitive.
void Query::bind(const QString &name, Value value)
{
    m_values.insert(name.toUpper(), std::move(value));
}

void Query::setInteger(const QString &name, qint64 value)
{
    bind(name, Value { Value::Integer, value, 0, {} });
}

void Query::setDouble(const QString &name, double value)
{
    bind(name, Value { Value::Double, 0, value, {} });
}

void Query::setString(const QString &name, const QString &value)
{
    bind(name, Value { Value::String, 0, 0, value.toUtf8() });
}

// The date-time travels in the double member and is split into engine date and time parts only
// when run writes the message.
void Query::setDateTime(const QString &name, TDateTime value)
{
    bind(name, Value { Value::DateTime, 0, value, {} });
}

void Query::setBlob(const QString &name, const QByteArray &value)
{
    bind(name, Value { Value::Blob, 0, 0, value });
}

void Query::setNull(const QString &name)
{
    // A name never bound is sent as null the same way, through run's default value.
    bind(name, Value());
}

std::string Query::context() const
{
    // Whitespace is collapsed and the text cut to 200 characters, since this string is appended to
    // every error this query raises.
    QString text = sql().simplified();
    if (text.size() > 200) {
        text = text.left(200) + QStringLiteral("...");
    }
    return "statement: " + text.toStdString();
}

// Each handle is nulled after release, so a second call on the same entry does nothing.
void Query::freePrepared(Prepared &prepared)
{
    if (prepared.input) {
        prepared.input->release();
        prepared.input = nullptr;
        prepared.inputShape.clear();
    }
    if (prepared.output) {
        prepared.output->release();
        prepared.output = nullptr;
    }
    if (prepared.statement) {
        fb::finish(prepared.statement, [](auto *h, auto *st) { h->free(st); });
        prepared.statement = nullptr;
    }
}

// Frees every cached statement except `keep` and the current one while a result is open on it.
// Dropping the current statement while no result is open clears m_prepared and marks the text
// changed, so the next run prepares afresh.
void Query::dropCachedStatements(const void *keep)
{
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (it->second.get() == keep || (it->second.get() == m_prepared && m_open)) {
            ++it;
            continue;
        }
        if (it->second.get() == m_prepared) {
            m_prepared = nullptr;
            m_textChanged = true;
        }
        freePrepared(*it->second);
        it = m_cache.erase(it);
    }
}

// Unlike close, this rolls back an own transaction and frees every cached statement, so nothing
// prepared survives.
void Query::releaseHandles()
{
    if (m_cursor) {
        fb::close(m_cursor);
        m_cursor = nullptr;
    }
    endOwnTransaction(false);
    m_transaction = nullptr;
    m_rows.clear();
    m_base = 0;
    m_open = false;
    for (auto &entry : m_cache) {
        freePrepared(*entry.second);
    }
    m_cache.clear();
    m_prepared = nullptr;
    m_textChanged = true;
}

// Returns the current statement when the text has not changed; otherwise looks it up by
// substituted text and prepares only on a miss.
Query::Prepared *Query::prepare()
{
    if (!m_textChanged && m_prepared) {
        return m_prepared;
    }
    std::vector<QString> names;
    QString statement = substituteParameters(sql(), names).trimmed();
    // A script's terminator is not part of the statement.
    if (statement.endsWith(QLatin1Char(';'))) {
        statement.chop(1);
    }
    const std::string text = statement.toStdString();
    auto found = m_cache.find(text);
    if (found != m_cache.end()) {
        m_prepared = found->second.get();
        m_textChanged = false;
        return m_prepared;
    }
    // With 32 entries the cache is emptied, apart from a statement an open result still reads,
    // before the new one is added.
    if (m_cache.size() >= kCacheLimit) {
        dropCachedStatements(nullptr);
    }
    auto prepared = std::make_unique<Prepared>();
    prepared->parameters = std::move(names);
    fb::Status status;
    // m_transaction here is the unit or reading transaction run chose before calling prepare, not
    // a write transaction of the query's own.
    prepared->statement = m_connection->attachment()->prepare(&status, m_transaction,
        static_cast<unsigned>(text.size()), text.c_str(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
    status.check(context());
    // Several calls share one status and are checked together; when it failed, the partly built
    // statement is freed before the check reports it.
    const unsigned type = prepared->statement->getType(&status);
    prepared->hasCursor = (prepared->statement->getFlags(&status) & IStatement::FLAG_HAS_CURSOR) != 0;
    prepared->isDdl = type == isc_info_sql_stmt_ddl;
    prepared->output = prepared->statement->getOutputMetadata(&status);
    if (status.failed()) {
        freePrepared(*prepared);
        status.check(context());
    }
    const unsigned count = prepared->output->getCount(&status);
    prepared->outputLength = prepared->output->getMessageLength(&status);
    for (unsigned i = 0; i < count; ++i) {
        FieldInfo field;
        field.name = QString::fromUtf8(prepared->output->getField(&status, i));
        field.alias = QString::fromUtf8(prepared->output->getAlias(&status, i));
        // Clearing the low bit, Firebird's nullable mark, lets the type compare equal to the plain
        // SQL_ constants Field switches on.
        field.type = prepared->output->getType(&status, i) & ~1u;
        field.subType = prepared->output->getSubType(&status, i);
        field.scale = prepared->output->getScale(&status, i);
        field.length = prepared->output->getLength(&status, i);
        field.offset = prepared->output->getOffset(&status, i);
        field.nullOffset = prepared->output->getNullOffset(&status, i);
        prepared->fields.push_back(field);
    }
    if (status.failed()) {
        freePrepared(*prepared);
        status.check(context());
    }
    // The observer gets the statement text and its plan, empty when the plan could not be read;
    // status is cleared so a plan failure never fails the prepare.
    if (m_connection->planObserver()) {
        const char *plan = prepared->statement->getPlan(&status, false);
        const QString planText = status.failed() || !plan ? QString() : QString::fromUtf8(plan).trimmed();
        status.clear();
        m_connection->planObserver()(QString::fromStdString(text), planText);
    }
    // The cache owns the statement; m_prepared only points into it.
    m_prepared = prepared.get();
    m_cache.emplace(text, std::move(prepared));
    m_textChanged = false;
    return m_prepared;
}

void Query::open()
{
    run(true);
}

void Query::execSql()
{
    run(false);
}

// Closing first ends any previous result, committing a transaction the query started for it.
void Query::run(bool forResult)
{
    close();
    if (!m_connection || !m_connection->isConnected()) {
        throw Error("Not connected\n(" + context() + ")");
    }
    fb::Status status;
    // Reads outside a unit share the connection's reading transaction: starting and ending one per statement
    // costs a forced write each.
    ITransaction *unit = m_connection->unitTransaction();
    m_transaction = unit ? unit : m_connection->readTransaction();
    m_ownTransaction = false;
    try {
        Prepared *prepared = prepare();
        // Outside a unit only a cursor read through open uses the shared reading transaction.
        // Everything else gets a write transaction of its own: an UPDATE through execSql commits
        // right after execution, while execSql on a cursor statement keeps its transaction until
        // close commits it.
        if (!unit && !(prepared->hasCursor && forResult)) {
            m_transaction = m_connection->attachment()->startTransaction(&status, sizeof kWriteTpb, kWriteTpb);
            if (status.failed()) {
                m_transaction = nullptr;
                status.check(context());
            }
            m_ownTransaction = true;
        }
        if (prepared->isDdl) {
            // A table's old format would stay with statements prepared before the change.
            m_connection->dropPreparedStatements(prepared);
        }
        // The input message is described from the values bound; the engine converts them to the columns' types.
        const std::size_t count = prepared->parameters.size();
        IMessageMetadata *input = nullptr;
        std::vector<unsigned char> buffer;
        if (count > 0) {
            // Each parameter points to its bound value or to the shared null value when its name
            // was never bound.
            std::vector<const Value *> values(count);
            static const Value kNull;
            // Strings are described with room to spare, so that rows of alike values share one description.
            const auto room = [](qsizetype bytes) {
                const qsizetype rounded = (std::max<qsizetype>(1, bytes) + 63) / 64 * 64;
                return static_cast<unsigned>(rounded <= 32000 ? rounded : bytes);
            };
            // The shape records each parameter's kind, and for strings the room shifted up four
            // bits; an equal shape means the input description made before fits these values.
            std::vector<std::uint32_t> shape(count);
            for (std::size_t i = 0; i < count; ++i) {
                auto it = m_values.constFind(prepared->parameters[i]);
                values[i] = it == m_values.constEnd() ? &kNull : &it.value();
                shape[i] = static_cast<std::uint32_t>(values[i]->kind)
                    | (values[i]->kind == Value::String ? room(values[i]->bytes.size()) << 4 : 0u);
            }
            // The reused description gets one more reference because this run releases its own
            // reference after executing.
            if (prepared->input && prepared->inputShape == shape) {
                input = prepared->input;
                input->addRef();
            }
            // A builder is created only when no earlier description fits.
            IMetadataBuilder *builder
                = input ? nullptr : fb::master()->getMetadataBuilder(&status, static_cast<unsigned>(count));
            status.check(context());
            for (std::size_t i = 0; i < count && builder; ++i) {
                const unsigned index = static_cast<unsigned>(i);
                switch (values[i]->kind) {
                case Value::Null:
                    // Every type is declared with the nullable bit set so the null flags written
                    // below are honoured; a null parameter is described as a one-byte varying
                    // string.
                    builder->setType(&status, index, SQL_VARYING + 1);
                    builder->setLength(&status, index, 1);
                    break;
                case Value::Integer:
                    builder->setType(&status, index, SQL_INT64 + 1);
                    builder->setLength(&status, index, sizeof(qint64));
                    builder->setScale(&status, index, 0);
                    break;
                case Value::Double:
                    builder->setType(&status, index, SQL_DOUBLE + 1);
                    builder->setLength(&status, index, sizeof(double));
                    break;
                case Value::String:
                    builder->setType(&status, index, SQL_VARYING + 1);
                    builder->setCharSet(&status, index, kUtf8);
                    builder->setLength(&status, index, room(values[i]->bytes.size()));
                    break;
                case Value::DateTime:
                    builder->setType(&status, index, SQL_TIMESTAMP + 1);
                    builder->setLength(&status, index, sizeof(ISC_TIMESTAMP));
                    break;
                case Value::Blob:
                    builder->setType(&status, index, SQL_BLOB + 1);
                    builder->setSubType(&status, index, 0);
                    builder->setLength(&status, index, sizeof(ISC_QUAD));
                    break;
                }
            }
            // The new description holds two references: one kept by the prepared statement with
            // its shape, one released by this run.
            if (builder) {
                input = builder->getMetadata(&status);
                builder->release();
                status.check(context());
                if (prepared->input) {
                    prepared->input->release();
                }
                input->addRef();
                prepared->input = input;
                prepared->inputShape = std::move(shape);
            }
            // The buffer starts zeroed at the described message length; each value goes at the
            // offset and null offset the description gives.
            buffer.assign(input->getMessageLength(&status), 0);
            for (std::size_t i = 0; i < count && !status.failed(); ++i) {
                const unsigned index = static_cast<unsigned>(i);
                unsigned char *data = buffer.data() + input->getOffset(&status, index);
                unsigned char *nullFlag = buffer.data() + input->getNullOffset(&status, index);
                const Value &v = *values[i];
                // A null flag of -1 marks null, 0 a present value.
                writeAt<short>(nullFlag, v.kind == Value::Null ? -1 : 0);
                switch (v.kind) {
                case Value::Null:
                    break;
                case Value::Integer:
                    writeAt<qint64>(data, v.integer);
                    break;
                case Value::Double:
                    writeAt<double>(data, v.real);
                    break;
                case Value::String:
                    // Varying layout: a two-byte length, then the bytes, which fit because the
                    // declared room is at least their size.
                    writeAt<unsigned short>(data, static_cast<unsigned short>(v.bytes.size()));
                    std::memcpy(data + 2, v.bytes.constData(), static_cast<std::size_t>(v.bytes.size()));
                    break;
                case Value::DateTime: {
                    const Timestamp t = toTimestamp(v.real);
                    ISC_TIMESTAMP stamp;
                    stamp.timestamp_date = t.date;
                    stamp.timestamp_time = t.time;
                    writeAt<ISC_TIMESTAMP>(data, stamp);
                    break;
                }
                case Value::Blob: {
                    ISC_QUAD id {};
                    // The blob is created in the statement's transaction and written in segments
                    // of at most 32768 bytes, so 70000 bytes go as 32768, 32768 and 4464; its id
                    // is what the message carries.
                    IBlob *blob = m_connection->attachment()->createBlob(&status, m_transaction, &id, 0, nullptr);
                    for (qsizetype done = 0; !status.failed() && done < v.bytes.size();) {
                        const unsigned part = static_cast<unsigned>(std::min<qsizetype>(32768, v.bytes.size() - done));
                        blob->putSegment(&status, part, v.bytes.constData() + done);
                        done += part;
                    }
                    if (blob) {
                        blob->close(&status);
                    }
                    writeAt<ISC_QUAD>(data, id);
                    break;
                }
                }
            }
            // On failure this run's reference to the description is released before the status is
            // reported.
            if (status.failed()) {
                input->release();
                status.check(context());
            }
        }
        // The first row is fetched at once, so whether the result is empty is known right after
        // open.
        if (prepared->hasCursor) {
            m_cursor = prepared->statement->openCursor(
                &status, m_transaction, input, count ? buffer.data() : nullptr, prepared->output, 0);
            if (input) {
                input->release();
            }
            status.check(context());
            m_open = true;
            fetchOne();
        } else {
            // Without a cursor at most one output row comes back, stored as the only buffered row;
            // a failure to read the affected count is cleared and ignored.
            std::vector<unsigned char> row(prepared->outputLength);
            const bool hasOutput = !prepared->fields.empty();
            prepared->statement->execute(&status, m_transaction, input, count ? buffer.data() : nullptr,
                hasOutput ? prepared->output : nullptr, hasOutput ? row.data() : nullptr);
            if (input) {
                input->release();
            }
            status.check(context());
            m_rowsAffected = static_cast<qint64>(prepared->statement->getAffectedRecords(&status));
            status.clear();
            if (hasOutput) {
                m_rows.push_back(std::move(row));
                m_open = true;
            }
            if (m_ownTransaction) {
                endOwnTransaction(true);
            }
        }
    } catch (...) {
        m_open = false;
        m_rows.clear();
        if (m_cursor) {
            fb::close(m_cursor);
            m_cursor = nullptr;
        }
        endOwnTransaction(false);
        m_transaction = nullptr;
        throw;
    }
    m_position = 0;
}

// The flag is cleared before committing or rolling back, so a failing commit never leaves it set;
// the connection's own transactions are never ended here.
void Query::endOwnTransaction(bool commit)
{
    if (!m_ownTransaction || !m_transaction) {
        m_ownTransaction = false;
        return;
    }
    ITransaction *transaction = m_transaction;
    m_ownTransaction = false;
    if (!commit) {
        fb::rollback(transaction);
        return;
    }
    const std::string failure = fb::commitOrRollback(transaction);
    // A non-empty text from the commit means it failed; the error names the statement whose commit
    // it was.
    if (!failure.empty()) {
        throw Error(failure + "\n(commit of " + context() + ")");
    }
}

// Appends the next row to m_rows. At the end or on failure the cursor is closed and nulled, which
// is how the other methods know no rows remain, and the unused buffer is kept as the spare.
void Query::fetchOne()
{
    if (!m_cursor) {
        return;
    }
    fb::Status status;
    // The buffer of a row already passed is reused: fresh buffers cost page faults on every row.
    std::vector<unsigned char> row = std::move(m_spare);
    m_spare.clear();
    row.resize(m_prepared->outputLength);
    const int result = m_cursor->fetchNext(&status, row.data());
    if (result == IStatus::RESULT_OK) {
        m_rows.push_back(std::move(row));
        return;
    }
    m_spare = std::move(row);
    const bool failed = status.failed();
    const std::string text = failed ? status.message() : std::string();
    fb::close(m_cursor);
    m_cursor = nullptr;
    if (failed) {
        throw Error(text + "\n(" + context() + ")");
    }
}

void Query::fetchAll()
{
    while (m_cursor) {
        fetchOne();
    }
}

// m_position counts rows from the start of the result and m_base counts rows released from the
// front. With base 0, one row buffered and position 0, next moves to 1, releases that row into the
// spare (base 1), and then position equals base plus buffered rows, so the next row is fetched.
void Query::next()
{
    if (m_position < m_base + m_rows.size()) {
        ++m_position;
        // Until someone asks for the count or to go back, a row once passed is not needed again.
        if (!m_keepRows && m_position - m_base == 1) {
            m_spare = std::move(m_rows.front());
            m_rows.erase(m_rows.begin());
            ++m_base;
        }
    }
    if (m_position == m_base + m_rows.size()) {
        fetchOne();
    }
}

// Re-running reads the result with the same bound values but from a fresh transaction, so the rows
// may differ from the first reading.
void Query::first()
{
    if (m_base > 0) {
        // Rows passed were let go: read the result again, keeping every row this time.
        run(true);
    }
    // Set after run, whose close resets the flag, so every row of the new reading stays buffered.
    m_keepRows = true;
    m_position = 0;
}

// Reads all remaining rows and keeps them; the count includes rows already released.
int Query::recordCount()
{
    m_keepRows = true;
    fetchAll();
    return static_cast<int>(m_base + m_rows.size());
}

// Prepared statements and bound values survive, so open or execSql can run again directly.
void Query::close()
{
    if (m_cursor) {
        fb::close(m_cursor);
        m_cursor = nullptr;
    }
    // A commit failure is swallowed so that close, which run and the destructor path rely on, does
    // not throw.
    if (m_ownTransaction) {
        // A read that changed nothing: committing only ends the snapshot.
        try {
            endOwnTransaction(true);
        } catch (const Error &) {
        }
    }
    m_transaction = nullptr;
    m_rows.clear();
    m_base = 0;
    m_position = 0;
    m_keepRows = false;
    m_open = false;
}

// Afterwards run throws "Not connected" and the destructor skips unregistering.
void Query::connectionGone()
{
    releaseHandles();
    m_connection = nullptr;
}

// Acts only when the open result reads in the unit's transaction. Rows are read to the end so they
// stay readable, and clearing m_transaction makes a later readBlob throw.
void Query::unitEnding()
{
    if (m_open && !m_ownTransaction && m_transaction == m_connection->unitTransaction()) {
        // Keep the rows already read readable; the cursor and the blobs end with the unit.
        fetchAll();
        m_transaction = nullptr;
    }
}

Field Query::field(int index) const
{
    if (index < 0 || index >= fieldCount()) {
        throw Error("No field " + std::to_string(index) + "\n(" + context() + ")");
    }
    return Field(this, index);
}

// Aliases are searched before column names, both ignoring case; the first match wins, and without
// a prepared statement every name fails.
Field Query::fieldByName(const QString &name) const
{
    if (m_prepared) {
        for (std::size_t i = 0; i < m_prepared->fields.size(); ++i) {
            if (m_prepared->fields[i].alias.compare(name, Qt::CaseInsensitive) == 0) {
                return Field(this, static_cast<int>(i));
            }
        }
        for (std::size_t i = 0; i < m_prepared->fields.size(); ++i) {
            if (m_prepared->fields[i].name.compare(name, Qt::CaseInsensitive) == 0) {
                return Field(this, static_cast<int>(i));
            }
        }
    }
    throw Error("No field " + name.toStdString() + "\n(" + context() + ")");
}

// No bounds check here; field() checks the index against fieldCount.
const Query::FieldInfo &Query::info(int index) const
{
    return m_prepared->fields[static_cast<std::size_t>(index)];
}

// The whole blob is read in segments of up to 32 KiB within the result's transaction; any result
// other than a full or partial segment ends the loop, and only a failed status raises an error.
QByteArray Query::readBlob(const unsigned char *idBytes) const
{
    if (!m_transaction) {
        throw Error("A blob can be read only while its result is open\n(" + context() + ")");
    }
    ISC_QUAD id = readAt<ISC_QUAD>(idBytes);
    fb::Status status;
    IBlob *blob = m_connection->attachment()->openBlob(&status, m_transaction, &id, 0, nullptr);
    status.check(context());
    QByteArray bytes;
    char chunk[32768];
    for (;;) {
        unsigned got = 0;
        const int result = blob->getSegment(&status, sizeof chunk, chunk, &got);
        if (result == IStatus::RESULT_OK || result == IStatus::RESULT_SEGMENT) {
            bytes.append(chunk, got);
            continue;
        }
        break;
    }
    if (status.failed()) {
        const std::string text = status.message();
        fb::close(blob);
        throw Error(text + "\n(" + context() + ")");
    }
    fb::close(blob);
    return bytes;
}

const unsigned char *Field::data() const
{
    if (m_query->eof()) {
        throw Error("No current row\n(" + m_query->context() + ")");
    }
    // The current row sits at m_position - m_base in the buffered rows.
    return m_query->m_rows[m_query->m_position - m_query->m_base].data();
}

bool Field::isNull() const
{
    const auto &f = m_query->info(m_index);
    // A non-zero null flag means null.
    return readAt<short>(data() + f.nullOffset) != 0;
}

QString Field::name() const
{
    const auto &f = m_query->info(m_index);
    return f.alias.isEmpty() ? f.name : f.alias;
}

// Null reads as 0. Scaled integers are rounded: 12355 with scale -2 is 123.55 and gives 124. Text
// is trimmed and parsed, and text that is not a number gives 0.
qint64 Field::asInt64() const
{
    if (isNull()) {
        return 0;
    }
    const auto &f = m_query->info(m_index);
    const unsigned char *p = data() + f.offset;
    switch (f.type) {
    case SQL_SHORT:
        return f.scale == 0 ? readAt<short>(p) : std::llround(scaled(readAt<short>(p), f.scale));
    case SQL_LONG:
        return f.scale == 0 ? readAt<int>(p) : std::llround(scaled(readAt<int>(p), f.scale));
    case SQL_INT64:
        return f.scale == 0 ? readAt<qint64>(p) : std::llround(scaled(readAt<qint64>(p), f.scale));
    case SQL_BOOLEAN:
        return *p ? 1 : 0;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
        // Floating values are rounded; dates and times go through asDouble to a day count, and a
        // time of day alone rounds to 0 or 1.
        return std::llround(asDouble());
    case SQL_TEXT:
    case SQL_VARYING:
        return asString().trimmed().toLongLong();
    default:
        return 0;
    }
}

double Field::asDouble() const
{
    if (isNull()) {
        return 0;
    }
    const auto &f = m_query->info(m_index);
    const unsigned char *p = data() + f.offset;
    switch (f.type) {
    case SQL_SHORT:
        return scaled(readAt<short>(p), f.scale);
    case SQL_LONG:
        return scaled(readAt<int>(p), f.scale);
    case SQL_INT64:
        return scaled(readAt<qint64>(p), f.scale);
    case SQL_FLOAT:
        return readAt<float>(p);
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return readAt<double>(p);
    case SQL_BOOLEAN:
        return *p ? 1 : 0;
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
        return asDateTime();
    case SQL_TEXT:
    case SQL_VARYING:
        return asString().trimmed().toDouble();
    default:
        return 0;
    }
}

QString Field::asString() const
{
    if (isNull()) {
        return QString();
    }
    const auto &f = m_query->info(m_index);
    const unsigned char *p = data() + f.offset;
    switch (f.type) {
    case SQL_VARYING:
        // Varying text: a two-byte byte length, then the UTF-8 bytes.
        return QString::fromUtf8(reinterpret_cast<const char *>(p + 2), readAt<unsigned short>(p));
    case SQL_TEXT: {
        // Fixed-width text comes padded with blanks; the padding is not part of the value.
        int length = static_cast<int>(f.length);
        while (length > 0 && p[length - 1] == ' ') {
            --length;
        }
        return QString::fromUtf8(reinterpret_cast<const char *>(p), length);
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // Scaled integers are formatted through asDouble: 12345 with scale -2 gives "123.45".
        return f.scale == 0 ? QString::number(asInt64()) : QString::number(asDouble());
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        // Seventeen significant digits are enough to tell any two doubles apart.
        return QString::number(asDouble(), 'g', 17);
    case SQL_BOOLEAN:
        return *p ? QStringLiteral("True") : QStringLiteral("False");
    case SQL_TIMESTAMP:
        return toQDateTime(asDateTime()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case SQL_TYPE_DATE:
        return toQDateTime(asDateTime()).toString(QStringLiteral("yyyy-MM-dd"));
    case SQL_TYPE_TIME:
        return toQDateTime(asDateTime()).toString(QStringLiteral("hh:mm:ss"));
    case SQL_BLOB:
        return QString::fromUtf8(asBlob());
    default:
        return QString();
    }
}

// Null reads as 0. A date gives whole days; a time gives the fraction of a day.
TDateTime Field::asDateTime() const
{
    if (isNull()) {
        return 0;
    }
    const auto &f = m_query->info(m_index);
    const unsigned char *p = data() + f.offset;
    switch (f.type) {
    case SQL_TIMESTAMP: {
        const auto stamp = readAt<ISC_TIMESTAMP>(p);
        return fromTimestamp({ stamp.timestamp_date, stamp.timestamp_time });
    }
    case SQL_TYPE_DATE:
        return fromTimestamp({ readAt<ISC_DATE>(p), 0 });
    case SQL_TYPE_TIME:
        // ISC_TIME counts ten-thousandths of a second, 864000000 per day, so noon (432000000)
        // gives 0.5.
        return static_cast<double>(readAt<ISC_TIME>(p)) / 864000000.0;
    case SQL_TEXT:
    case SQL_VARYING:
        return 0;
    default:
        // Numeric columns are taken as day counts through asDouble.
        return asDouble();
    }
}

// A blob column is read through readBlob and needs an open transaction; text columns give their
// UTF-8 bytes; other types give empty bytes.
QByteArray Field::asBlob() const
{
    if (isNull()) {
        return QByteArray();
    }
    const auto &f = m_query->info(m_index);
    const unsigned char *p = data() + f.offset;
    switch (f.type) {
    case SQL_BLOB:
        return m_query->readBlob(p);
    case SQL_VARYING:
    case SQL_TEXT:
        return asString().toUtf8();
    default:
        return QByteArray();
    }
}

} // namespace vimbrel::db
