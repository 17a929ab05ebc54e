/*
 * Keeps one shared connection per database file and turns SQLiteCpp's exceptions into SqliteError.
 * Opening looks in a registry of weak pointers first; only a new connection is configured, brought
 * to the schema version and then registered. Reads end up in forEachRow, while writes step their
 * own statements, and values are converted to and from QVariant at the edges. The registry has no
 * lock, so connections must be opened, released and counted on one thread.
 */
#include "client/common/sqlite_database.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFileInfo>

#include <map>

namespace client {
namespace {

// Open connections by canonical file path; entries expire with their connection.
// Never destroyed, so a connection held by a static closes safely at exit.
std::map<QString, std::weak_ptr<SqliteDatabase>>& registry()
{
    static auto* open = new std::map<QString, std::weak_ptr<SqliteDatabase>>();
    return *open;
}

// Resolves the folder and not the file, because canonicalFilePath returns an empty string for a
// file that does not exist yet. If /data/link points to /data/real, then /data/link/main.db gets
// the key /data/real/main.db.
QString canonicalKey(const QString& path)
{
    const QFileInfo info(path);
    const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (dir.isEmpty() ? info.absolutePath() : dir) + QLatin1Char('/') + info.fileName();
}

// SQLite types belong to each value, not to the column, so rows of one column can give different
// QVariant types. Text and blobs are copied with their byte count, since SQLite's buffer is gone
// after the next step. NULL becomes an invalid QVariant.
QVariant columnValue(const SQLite::Column& column)
{
    const int type = column.getType();
    if (type == SQLite::INTEGER)
        return QVariant(static_cast<qint64>(column.getInt64()));
    if (type == SQLite::FLOAT)
        return QVariant(column.getDouble());
    if (type == SQLite::TEXT)
        return QVariant(QString::fromUtf8(column.getText(), column.getBytes()));
    if (type == SQLite::BLOB)
        return QVariant(QByteArray(static_cast<const char*>(column.getBlob()), column.getBytes()));
    return QVariant();
}

// The index counts from 1, as SQLite's parameters do. A bool is stored as 1 or 0 and therefore
// reads back as a qint64.
void bindValue(SQLite::Statement& statement, int index, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        statement.bind(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool: statement.bind(index, static_cast<int64_t>(value.toBool() ? 1 : 0)); return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long: statement.bind(index, static_cast<int64_t>(value.toLongLong())); return;
    case QMetaType::Double:
    case QMetaType::Float: statement.bind(index, value.toDouble()); return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        statement.bind(index, bytes.constData(), static_cast<int>(bytes.size()));
        return;
    }
    default: statement.bind(index, value.toString().toStdString()); return;
    }
}

// Columns are keyed by name, so when a join returns two with the same name the later one replaces
// the earlier; give them aliases.
QVariantMap rowOf(const SQLite::Statement& statement)
{
    QVariantMap row;
    const int count = statement.getColumnCount();
    for (int i = 0; i < count; ++i)
        row.insert(QString::fromUtf8(statement.getColumnName(i)), columnValue(statement.getColumn(i)));
    return row;
}

// Only SQLite::Exception is translated. A SqliteError from a nested call, or an exception of the
// caller's own, passes through unchanged.
template <typename Body>
auto guarded(Body&& body) -> decltype(body())
{
    try {
        return body();
    } catch (const SQLite::Exception& e) {
        throw SqliteError(e.what());
    }
}

}  // namespace

SqliteDatabase::SqliteDatabase(QString path, QString key) : _path(std::move(path)), _key(std::move(key)) {}

// The weak pointer has already expired when the last owner's release runs this destructor. A live
// entry under the same key belongs to another connection and must stay.
SqliteDatabase::~SqliteDatabase()
{
    auto& open = registry();
    auto it = open.find(_key);
    if (it != open.end() && it->second.expired())
        open.erase(it);
}

std::shared_ptr<SqliteDatabase> SqliteDatabase::open(const QString& path, const Schema& schema)
{
    // The folder is made before the key is computed, so that it can be resolved and the first open
    // gets the same key as later ones.
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent))
        throw SqliteError("cannot create folder " + parent.toStdString());
    const QString key = canonicalKey(path);
    auto& open = registry();
    // A live connection is handed back as it is: the schema passed with this call is not applied
    // and its onOpen does not run.
    if (auto it = open.find(key); it != open.end()) {
        if (auto existing = it->second.lock())
            return existing;
    }
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<SqliteDatabase> db(new SqliteDatabase(path, key));
    guarded([&] {
        // One thread uses a connection, so SQLite's own locking is left out.
        db->_db = std::make_unique<SQLite::Database>(
            path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
        // Switching to WAL needs the file to itself. While another program holds it in
        // rollback mode the switch is left for a later open instead of failing this one
        // or waiting for the other program's transaction.
        try {
            db->_db->exec("PRAGMA journal_mode=WAL");
        } catch (const SQLite::Exception&) {
        }
        // Set only after the WAL attempt, so that a busy file makes the switch give up at once
        // while later statements wait up to the time-out.
        db->_db->setBusyTimeout(kBusyTimeoutMs);
        // Room for a bulk write's pages until it commits (the default holds 2 MB).
        db->_db->exec("PRAGMA cache_size=-16384");
    });
    db->_applySchema(schema);
    if (schema.onOpen)
        schema.onOpen(*db);
    // Registered last, so a connection whose schema steps threw is never handed to another caller.
    open[key] = db;
    return db;
}

// The first version check spares an up-to-date file the write lock; a file newer than the schema
// is left alone. From version 2 to 4, onUpgrade is called once with 2 and 4, not step by step. The
// version number is written in the same transaction, so a failure undoes it along with the tables.
// onCreate and onUpgrade must not call transaction(), because SQLite refuses a BEGIN inside a
// transaction.
void SqliteDatabase::_applySchema(const Schema& schema)
{
    if (userVersion() >= schema.version)
        return;
    // Taken for writing from the start, and the version read again inside: another
    // program may be making the same file, and a read lock that later wants to write
    // fails at once instead of waiting.
    auto tx = guarded(
        [&] { return std::make_unique<SQLite::Transaction>(*_db, SQLite::TransactionBehavior::IMMEDIATE); });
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
    guarded([&] { tx->commit(); });
}

// Lets SQLite::Exception out, so callers must run it inside guarded().
std::unique_ptr<SQLite::Statement> SqliteDatabase::_prepare(const QString& sql, const QVariantList& params)
{
    auto statement = std::make_unique<SQLite::Statement>(*_db, sql.toStdString());
    for (qsizetype i = 0; i < params.size(); ++i)
        bindValue(*statement, static_cast<int>(i + 1), params[i]);
    return statement;
}

int SqliteDatabase::execute(const QString& sql, const QVariantList& params)
{
    return guarded([&] {
        auto statement = _prepare(sql, params);
        while (statement->executeStep()) {
        }
        return _db->getChanges();
    });
}

// Sums the changes of each run: three lists that insert one row each give 3. Without a surrounding
// transaction, the rows written before a failure stay.
int SqliteDatabase::executeBatch(const QString& sql, const QList<QVariantList>& rows)
{
    return guarded([&] {
        SQLite::Statement statement(*_db, sql.toStdString());
        int changed = 0;
        for (const QVariantList& values : rows) {
            for (qsizetype i = 0; i < values.size(); ++i)
                bindValue(statement, static_cast<int>(i + 1), values[i]);
            while (statement.executeStep()) {
            }
            changed += _db->getChanges();
            // A reset keeps the bound values, so every list must supply all parameters or a run
            // would reuse those of the one before.
            statement.reset();
        }
        return changed;
    });
}

qint64 SqliteDatabase::insert(const QString& sql, const QVariantList& params)
{
    return guarded([&] {
        auto statement = _prepare(sql, params);
        while (statement->executeStep()) {
        }
        // The id belongs to the connection, not to this statement; an INSERT OR IGNORE that skips
        // its row leaves the earlier id in place.
        return static_cast<qint64>(_db->getLastInsertRowid());
    });
}

QList<QVariantMap> SqliteDatabase::query(const QString& sql, const QVariantList& params)
{
    QList<QVariantMap> rows;
    forEachRow(sql, params, [&](const QVariantMap& row) { rows.append(row); });
    return rows;
}

// The statement is still open while onRow runs, and an exception from onRow ends the loop.
void SqliteDatabase::forEachRow(const QString& sql, const QVariantList& params,
                                const std::function<void(const QVariantMap&)>& onRow)
{
    guarded([&] {
        auto statement = _prepare(sql, params);
        while (statement->executeStep())
            onRow(rowOf(*statement));
    });
}

// A failed commit also leaves tx uncommitted, so its destructor rolls back. Calls cannot be
// nested.
void SqliteDatabase::transaction(const std::function<void()>& body)
{
    std::unique_ptr<SQLite::Transaction> tx = guarded([&] { return std::make_unique<SQLite::Transaction>(*_db); });
    body();  // a throw destroys tx, which rolls back
    guarded([&] { tx->commit(); });
}

// SQLite reports 0 for a file whose version was never set, which is what _applySchema takes as
// new.
int SqliteDatabase::userVersion()
{
    const auto rows = query(QStringLiteral("PRAGMA user_version"));
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("user_version")).toInt();
}

// A count of 3 gives "?, ?, ?" and 0 gives an empty string.
QString SqliteDatabase::placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

std::size_t SqliteDatabase::openCount()
{
    std::size_t count = 0;
    for (const auto& [key, weak] : registry())
        count += weak.expired() ? 0 : 1;
    return count;
}

}  // namespace client
