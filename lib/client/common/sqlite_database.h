#pragma once

// The one way the app talks to SQLite: one connection per canonical file (opening an
// open file gives the open connection), parent folders created for a new file, WAL
// (switched on at an open that finds the file free) and a busy timeout (the native
// data library writes some files while the app reads them), a schema version in the
// file, and bound parameters only. Statements run
// synchronously on the UI thread, so they run one at a time in the order issued.
//
// Values travel as QVariant: null, qint64, double, QString or QByteArray. A row is a
// QVariantMap keyed by column name.

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <stdexcept>

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace client {

class SqliteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SqliteDatabase final {
public:
    static constexpr int kBusyTimeoutMs = 5000;

    struct Schema {
        int version = 1;
        // A new file (version 0, also one another program created first).
        std::function<void(SqliteDatabase&)> onCreate;
        // A file of an older version; runs before the version is raised.
        std::function<void(SqliteDatabase&, int oldVersion, int newVersion)> onUpgrade;
        // Every time the file is opened, after create or upgrade (for steps that must
        // hold whatever program made the file, such as an index).
        std::function<void(SqliteDatabase&)> onOpen;
    };

    // Opens `path` for reading and writing, or returns the connection already open on
    // the same file. Create and upgrade run in one transaction that rolls back on
    // failure. Throws SqliteError.
    [[nodiscard]] static std::shared_ptr<SqliteDatabase> open(const QString& path, const Schema& schema);

    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    [[nodiscard]] const QString& path() const { return _path; }

    // A statement without result rows; returns the number of rows it changed.
    int execute(const QString& sql, const QVariantList& params = {});
    // One statement prepared once and run for each list of values, as bulk writes need;
    // returns the number of rows changed. Wrap it in transaction() for speed.
    int executeBatch(const QString& sql, const QList<QVariantList>& rows);
    // An insert; returns the new row id.
    qint64 insert(const QString& sql, const QVariantList& params = {});
    // Every result row.
    [[nodiscard]] QList<QVariantMap> query(const QString& sql, const QVariantList& params = {});
    // Result rows one at a time; a failure after some rows leaves those delivered.
    void forEachRow(const QString& sql, const QVariantList& params, const std::function<void(const QVariantMap&)>& onRow);

    // Runs `body` in a transaction: committed when it returns, rolled back when it throws.
    void transaction(const std::function<void()>& body);

    [[nodiscard]] int userVersion();

    // "?, ?, ?" for a list of bound values.
    [[nodiscard]] static QString placeholders(qsizetype count);

    // Number of connections open now (all files).
    [[nodiscard]] static std::size_t openCount();

private:
    SqliteDatabase(QString path, QString key);

    std::unique_ptr<SQLite::Statement> _prepare(const QString& sql, const QVariantList& params);
    void _applySchema(const Schema& schema);

    QString _path;
    QString _key;
    std::unique_ptr<SQLite::Database> _db;
};

}  // namespace client
