/*
 * Wraps SQLite with a per-connection cache of prepared statements and reports failures as
 * SqliteError. Opening a file brings its schema up to date before the caller gets the connection.
 * A query or write borrows a statement by its SQL text, binds values, steps it, and hands it back
 * when the SqliteStatement goes out of scope. The busy flag shared by the cache and that handle
 * keeps one prepared statement from serving two users at once. A handle points into its
 * connection, so it must be gone before the connection is destroyed.
 */
#include "base/sqlite_connection.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>

namespace client {

namespace {

// Enough for every statement the store runs; texts built from outside counts (such
// as "IN (?, ?, ?)") must not grow the cache without end.
constexpr std::size_t kKeptStatements = 64;

}  // namespace

// One compiled statement, owned by the cache or, when made as a spare, by its handle. Finalizing
// null does nothing, so one whose prepare failed can be destroyed too.
struct SqliteStatement::Prepared {
    sqlite3_stmt* statement = nullptr;
    bool busy = false;

    ~Prepared() { sqlite3_finalize(statement); }
};

// -- SqliteStatement --------------------------------------------------------------

SqliteStatement::SqliteStatement(SqliteConnection& connection, Prepared* prepared, bool owned)
    : _connection(&connection), _prepared(prepared), _owned(owned)
{
    _prepared->busy = true;
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : _connection(other._connection), _prepared(std::exchange(other._prepared, nullptr)), _owned(other._owned)
{
}

SqliteStatement::~SqliteStatement()
{
    if (!_prepared)
        return;
    if (_owned) {
        delete _prepared;
        return;
    }
    // Reset ends the statement's hold on the database, and clearing the bindings keeps this user's
    // values from reaching the next one; only then is it free to lend again.
    sqlite3_reset(_prepared->statement);
    sqlite3_clear_bindings(_prepared->statement);
    _prepared->busy = false;
}

void SqliteStatement::_check(int rc) const
{
    if (rc != SQLITE_OK)
        _connection->_fail(rc);
}

void SqliteStatement::bind(int index, qint64 value)
{
    _check(sqlite3_bind_int64(_prepared->statement, index, value));
}

void SqliteStatement::bind(int index, double value)
{
    _check(sqlite3_bind_double(_prepared->statement, index, value));
}

void SqliteStatement::bind(int index, const QString& value)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, because utf8 is gone when this method returns.
    const QByteArray utf8 = value.toUtf8();
    _check(sqlite3_bind_text(_prepared->statement, index, utf8.constData(), static_cast<int>(utf8.size()),
                             SQLITE_TRANSIENT));
}

void SqliteStatement::bindNull(int index)
{
    _check(sqlite3_bind_null(_prepared->statement, index));
}

void SqliteStatement::bind(int index, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        bindNull(index);
        return;
    }
    // Bool and the integer kinds share SQLite's integer storage, so true reads back through
    // value() as the integer 1.
    switch (value.typeId()) {
    case QMetaType::Bool: bind(index, static_cast<qint64>(value.toBool() ? 1 : 0)); return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong: bind(index, static_cast<qint64>(value.toLongLong())); return;
    case QMetaType::Double:
    case QMetaType::Float: bind(index, value.toDouble()); return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        _check(sqlite3_bind_blob(_prepared->statement, index, bytes.constData(), static_cast<int>(bytes.size()),
                                 SQLITE_TRANSIENT));
        return;
    }
    default: bind(index, value.toString()); return;
    }
}

// SQLite numbers parameters from 1, so values[0] goes to parameter 1. Parameters past the end of
// the list keep what they had, and a list longer than the statement's parameters throws.
void SqliteStatement::bindAll(const QVariantList& values)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        bind(static_cast<int>(i + 1), values[i]);
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(_prepared->statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The error of a step is reported by the reset that follows it.
    sqlite3_reset(_prepared->statement);
    _connection->_fail(rc);
}

// Steps to the end, discarding rows, then resets so that the statement can be bound again. The
// count comes from the last finished INSERT, UPDATE or DELETE on the connection; another kind of
// statement leaves the earlier count in place.
int SqliteStatement::run()
{
    while (step()) {
    }
    const int changed = sqlite3_changes(_connection->_db);
    sqlite3_reset(_prepared->statement);
    return changed;
}

void SqliteStatement::rewind()
{
    sqlite3_reset(_prepared->statement);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(_prepared->statement);
}

QString SqliteStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(_prepared->statement, column));
}

int SqliteStatement::type(int column) const
{
    return sqlite3_column_type(_prepared->statement, column);
}

bool SqliteStatement::isInteger(int column) const
{
    return type(column) == SQLITE_INTEGER;
}

bool SqliteStatement::isNumber(int column) const
{
    const int kind = type(column);
    return kind == SQLITE_INTEGER || kind == SQLITE_FLOAT;
}

qint64 SqliteStatement::int64(int column) const
{
    return sqlite3_column_int64(_prepared->statement, column);
}

double SqliteStatement::real(int column) const
{
    return sqlite3_column_double(_prepared->statement, column);
}

// The view points into SQLite's memory and lasts only until the statement is stepped, reset or
// handed back. The text is fetched before the size because the fetch may convert the value and so
// change its length; NULL gives an empty view.
std::string_view SqliteStatement::bytes(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_prepared->statement, column));
    const int size = sqlite3_column_bytes(_prepared->statement, column);
    return text ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
}

QString SqliteStatement::text(int column) const
{
    const std::string_view utf8 = bytes(column);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QVariant SqliteStatement::value(int column) const
{
    switch (type(column)) {
    case SQLITE_INTEGER: return QVariant(int64(column));
    case SQLITE_FLOAT: return QVariant(real(column));
    case SQLITE_TEXT: return QVariant(text(column));
    case SQLITE_BLOB: {
        const void* blob = sqlite3_column_blob(_prepared->statement, column);
        const int size = sqlite3_column_bytes(_prepared->statement, column);
        return QVariant(QByteArray(static_cast<const char*>(blob), size));
    }
    default: return QVariant();
    }
}

// -- SqliteConnection -------------------------------------------------------------

SqliteConnection::SqliteConnection(QString path, sqlite3* db) : _path(std::move(path)), _db(db) {}

SqliteConnection::~SqliteConnection()
{
    // Kept statements first: a connection with statements left does not close.
    _statements.clear();
    sqlite3_close_v2(_db);
}

void SqliteConnection::_fail(int rc) const
{
    const char* message = sqlite3_errmsg(_db);
    throw SqliteError(message && *message ? std::string(message) : std::string(sqlite3_errstr(rc)));
}

void SqliteConnection::_exec(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? std::string(error) : std::string(sqlite3_errmsg(_db));
        sqlite3_free(error);
        throw SqliteError(text);
    }
}

std::unique_ptr<SqliteConnection> SqliteConnection::open(const QString& path, const SqliteSchema& schema)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent))
        throw SqliteError("cannot create folder " + parent.toStdString());
    sqlite3* db = nullptr;
    // One thread uses a connection at a time, so SQLite's own locking is left out.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Owned before rc is checked, since SQLite usually gives a handle even when opening fails and
    // the destructor must close it.
    std::unique_ptr<SqliteConnection> connection(new SqliteConnection(path, db));
    if (rc != SQLITE_OK)
        connection->_fail(rc);
    sqlite3_extended_result_codes(db, 1);
    // Switching to WAL needs the file to itself. While another program holds it in
    // rollback mode the switch is left for a later open instead of failing this one
    // or waiting for the other program's transaction.
    try {
        connection->_exec("PRAGMA journal_mode=WAL");
    } catch (const SqliteError&) {
    }
    // Set after the WAL attempt, which should not wait, and before the schema step, whose write
    // lock may have to.
    connection->setBusyTimeout(kBusyTimeoutMs);
    // Room for a bulk write's pages until it commits (the default holds 2 MB).
    connection->_exec("PRAGMA cache_size=-16384");
    connection->_applySchema(schema);
    if (schema.onOpen)
        schema.onOpen(*connection);
    return connection;
}

// With schema.version 3, a file at 0 goes through onCreate and one at 1 through onUpgrade(1, 3),
// both ending at 3; a file already at 3 or above is left alone. If a callback throws, the
// transaction is rolled back and the version stays, so the next open tries again.
void SqliteConnection::_applySchema(const SqliteSchema& schema)
{
    if (userVersion() >= schema.version)
        return;
    // Taken for writing from the start, and the version read again inside: another
    // program may be making the same file, and a read lock that later wants to write
    // fails at once instead of waiting.
    transaction(
        [&] {
            const int current = userVersion();
            if (current >= schema.version)
                return;
            if (current == 0) {
                if (schema.onCreate)
                    schema.onCreate(*this);
            } else if (schema.onUpgrade) {
                schema.onUpgrade(*this, current, schema.version);
            }
            // The version is a number of our own, never outside input.
            execute(QStringLiteral("PRAGMA user_version = %1").arg(schema.version));
        },
        true);
}

// Lends the kept statement for this text when it is idle. If that one is in use, a spare is
// compiled that its handle deletes; a text not kept yet is compiled and added.
SqliteStatement SqliteConnection::statement(std::string_view sql)
{
    const std::string key(sql);
    auto it = _statements.find(key);
    if (it != _statements.end() && !it->second->busy)
        return SqliteStatement(*this, it->second.get(), false);

    auto prepared = std::make_unique<SqliteStatement::Prepared>();
    const bool keep = it == _statements.end();
    const int rc = sqlite3_prepare_v3(_db, key.data(), static_cast<int>(key.size()), keep ? SQLITE_PREPARE_PERSISTENT : 0,
                                      &prepared->statement, nullptr);
    if (rc != SQLITE_OK)
        _fail(rc);
    if (!keep)
        return SqliteStatement(*this, prepared.release(), true);
    // At 64 kept statements every idle one is dropped, while those in use stay, so the cache can
    // pass 64 if all are busy. This runs before the new entry is added, because that one is not
    // marked busy yet and would be dropped too.
    if (_statements.size() >= kKeptStatements) {
        for (auto entry = _statements.begin(); entry != _statements.end();)
            entry = entry->second->busy ? std::next(entry) : _statements.erase(entry);
    }
    auto* kept = prepared.get();
    _statements.emplace(key, std::move(prepared));
    return SqliteStatement(*this, kept, false);
}

int SqliteConnection::execute(const QString& sql, const QVariantList& params)
{
    SqliteStatement st = statement(sql);
    st.bindAll(params);
    return st.run();
}

// Opens no transaction: outside transaction() each row commits on its own, and a row that throws
// leaves the earlier ones stored. Rows should be of equal length, as a shorter one keeps the
// previous row's values in its last parameters.
int SqliteConnection::executeBatch(const QString& sql, const QList<QVariantList>& rows)
{
    SqliteStatement st = statement(sql);
    int changed = 0;
    for (const QVariantList& values : rows) {
        st.bindAll(values);
        changed += st.run();
    }
    return changed;
}

qint64 SqliteConnection::insert(const QString& sql, const QVariantList& params)
{
    SqliteStatement st = statement(sql);
    st.bindAll(params);
    st.run();
    // An insert that adds no row, such as an ignored duplicate, leaves the id of an earlier one
    // here.
    return sqlite3_last_insert_rowid(_db);
}

QList<QVariantMap> SqliteConnection::query(const QString& sql, const QVariantList& params)
{
    SqliteStatement st = statement(sql);
    st.bindAll(params);
    QList<QVariantMap> rows;
    QStringList names;
    while (st.step()) {
        if (names.isEmpty()) {
            for (int i = 0; i < st.columnCount(); ++i)
                names << st.columnName(i);
        }
        // Keyed by column name, so of two columns with the same name the later one wins.
        QVariantMap row;
        for (int i = 0; i < names.size(); ++i)
            row.insert(names[i], st.value(i));
        rows.append(std::move(row));
    }
    return rows;
}

void SqliteConnection::transaction(const std::function<void()>& body, bool immediate)
{
    // BEGIN stands outside the try: a nested call fails here, and the open transaction is left for
    // the outer call to roll back.
    statement(immediate ? std::string_view("BEGIN IMMEDIATE") : std::string_view("BEGIN")).run();
    try {
        body();
        statement(std::string_view("COMMIT")).run();
    } catch (...) {
        // A failed commit or a statement error may already have ended it.
        if (!sqlite3_get_autocommit(_db))
            sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SqliteConnection::setBusyTimeout(int ms)
{
    sqlite3_busy_timeout(_db, ms);
}

int SqliteConnection::userVersion()
{
    SqliteStatement st = statement(std::string_view("PRAGMA user_version"));
    // A new file reads 0, which _applySchema takes as not created yet.
    return st.step() ? static_cast<int>(st.int64(0)) : 0;
}

}  // namespace client
