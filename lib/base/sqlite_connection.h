#pragma once

// One open SQLite file, used by exactly one thread at a time: the worker thread of
// its SqliteDatabase (see sqlite_database.h). Nothing here may run on the UI thread.
//
// Statements are prepared at their first use and kept for the life of the
// connection, keyed by their text, so a statement that runs often is only re-bound.
// A statement is reset when its use ends, so no read holds a snapshot of the file
// longer than it takes. Bound parameters only.
//
// Values travel as QVariant where a caller wants them generic: null, qint64, double,
// QString or QByteArray. Hot reads step a SqliteStatement and take typed columns.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace client {

class SqliteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SqliteConnection;

// How a file gets its tables. The steps run on the worker thread, on the connection
// being opened.
struct SqliteSchema {
    int version = 1;
    // A new file (version 0, also one another program created first).
    std::function<void(SqliteConnection&)> onCreate;
    // A file of an older version; runs before the version is raised.
    std::function<void(SqliteConnection&, int oldVersion, int newVersion)> onUpgrade;
    // Every time the file is opened, after create or upgrade (for steps that must
    // hold whatever program made the file, such as an index).
    std::function<void(SqliteConnection&)> onOpen;
};

// One use of a prepared statement: bind, step, read columns. Ending the use resets
// the statement and clears its bindings. Column and parameter indexes as SQLite
// counts them: parameters from 1, columns from 0.
class SqliteStatement final {
public:
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&&) = delete;
    SqliteStatement(const SqliteStatement&) = delete;
    ~SqliteStatement();

    void bind(int index, qint64 value);
    void bind(int index, int value) { bind(index, static_cast<qint64>(value)); }
    void bind(int index, double value);
    void bind(int index, const QString& value);
    void bind(int index, const QVariant& value);
    void bindNull(int index);
    // Values 1..n from a list.
    void bindAll(const QVariantList& values);

    // Moves to the next row; false when there is none. Throws SqliteError.
    bool step();
    // Runs a statement to its end and returns the rows it changed; the statement
    // stays bound, so the next run only needs the values that differ.
    int run();
    // Ready for another run with new values (bindings stay until replaced).
    void rewind();

    [[nodiscard]] int columnCount() const;
    [[nodiscard]] QString columnName(int column) const;
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    [[nodiscard]] int type(int column) const;
    [[nodiscard]] bool isInteger(int column) const;
    [[nodiscard]] bool isNumber(int column) const;
    [[nodiscard]] qint64 int64(int column) const;
    [[nodiscard]] double real(int column) const;
    [[nodiscard]] QString text(int column) const;
    // The column's bytes as SQLite holds them (valid until the next step).
    [[nodiscard]] std::string_view bytes(int column) const;
    [[nodiscard]] QVariant value(int column) const;

private:
    friend class SqliteConnection;
    struct Prepared;
    SqliteStatement(SqliteConnection& connection, Prepared* prepared, bool owned);
    void _check(int rc) const;

    SqliteConnection* _connection;
    Prepared* _prepared;
    bool _owned;  // a one-off statement, used while the kept one was busy
};

class SqliteConnection final {
public:
    static constexpr int kBusyTimeoutMs = 5000;

    // Opens `path` for reading and writing, creating it (and its parent folders)
    // when missing, and brings it to the schema's version: create and upgrade run in
    // one transaction that takes the write lock first and rolls back on failure.
    // Throws SqliteError.
    [[nodiscard]] static std::unique_ptr<SqliteConnection> open(const QString& path, const SqliteSchema& schema);

    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    [[nodiscard]] const QString& path() const { return _path; }

    // The kept statement for `sql`, prepared on first use. Throws SqliteError.
    [[nodiscard]] SqliteStatement statement(std::string_view sql);
    [[nodiscard]] SqliteStatement statement(const QString& sql) { return statement(sql.toStdString()); }

    // A statement without result rows; returns the number of rows it changed.
    int execute(const QString& sql, const QVariantList& params = {});
    // One statement run for each list of values; returns the number of rows changed.
    int executeBatch(const QString& sql, const QList<QVariantList>& rows);
    // An insert; returns the new row id.
    qint64 insert(const QString& sql, const QVariantList& params = {});
    // Every result row, columns by name: for small reads where a record type would
    // only restate the table.
    [[nodiscard]] QList<QVariantMap> query(const QString& sql, const QVariantList& params = {});

    // Runs `body` in a transaction: committed when it returns, rolled back when it
    // throws. `immediate` takes the write lock at the start.
    void transaction(const std::function<void()>& body, bool immediate = false);

    [[nodiscard]] int userVersion();

    // How long a statement waits for another program's lock before it fails.
    void setBusyTimeout(int ms);

    // A debug-log line. The log belongs to the UI thread, so the line is kept and
    // written there just before the result of the work that wrote it arrives.
    void log(const QString& line) { _logs.append(line); }
    [[nodiscard]] QStringList takeLogs() { return std::exchange(_logs, {}); }

    [[nodiscard]] sqlite3* handle() const { return _db; }

private:
    friend class SqliteStatement;
    SqliteConnection(QString path, sqlite3* db);

    void _exec(const char* sql);
    void _applySchema(const SqliteSchema& schema);
    [[noreturn]] void _fail(int rc) const;

    QString _path;
    sqlite3* _db;
    std::unordered_map<std::string, std::unique_ptr<SqliteStatement::Prepared>> _statements;
    QStringList _logs;
};

}  // namespace client
