#include "store/device_database.h"

#include <QDir>
#include <QSet>

#include <array>

namespace client {
namespace {

const QString kCreateTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS devices ("
    " device_id TEXT PRIMARY KEY,"
    " name TEXT NOT NULL,"
    " entity_uuid TEXT,"
    " pin_time INTEGER,"
    " ip_address TEXT,"
    " port INTEGER,"
    " last_seen_time INTEGER NOT NULL,"
    " create_time INTEGER DEFAULT (CAST(strftime('%s', 'now') AS INTEGER) * 1000),"
    " attributes TEXT,"
    " attributes_update_time INTEGER)");

// How each column is added to a table of an older layout. SQLite adds no column with
// an expression default, and a NOT NULL column only with a constant one; saveDevice
// writes create_time itself.
struct Column {
    const char* name;
    const char* addition;
};
const std::array<Column, 9> kColumns{{
    {"name", "name TEXT NOT NULL DEFAULT ''"},
    {"entity_uuid", "entity_uuid TEXT"},
    {"pin_time", "pin_time INTEGER"},
    {"ip_address", "ip_address TEXT"},
    {"port", "port INTEGER"},
    {"last_seen_time", "last_seen_time INTEGER NOT NULL DEFAULT 0"},
    {"create_time", "create_time INTEGER"},
    {"attributes", "attributes TEXT"},
    {"attributes_update_time", "attributes_update_time INTEGER"},
}};

void addMissingColumns(SqliteConnection& db)
{
    QSet<QString> present;
    for (const QVariantMap& row : db.query(QStringLiteral("PRAGMA table_info(devices)")))
        present.insert(row.value(QStringLiteral("name")).toString());
    for (const Column& column : kColumns) {
        if (!present.contains(QString::fromLatin1(column.name)))
            db.execute(QStringLiteral("ALTER TABLE devices ADD COLUMN ") + QString::fromLatin1(column.addition));
    }
    // Rows saved before create_time existed take their last sighting as the best
    // known first one, so they still read as a Device.
    if (!present.contains(QStringLiteral("create_time")))
        db.execute(QStringLiteral("UPDATE devices SET create_time = last_seen_time WHERE create_time IS NULL"));
}

}  // namespace

SqliteDatabase& DeviceDatabase::database()
{
    if (!_db) {
        SqliteDatabase::Schema schema;
        schema.version = kVersion;
        // A file without a version may still hold a table of an older layout.
        schema.onCreate = [](SqliteConnection& db) {
            db.execute(kCreateTable);
            addMissingColumns(db);
        };
        schema.onUpgrade = [](SqliteConnection& db, int oldVersion, int newVersion) {
            db.log(QStringLiteral("Upgrading database from version %1 to %2").arg(oldVersion).arg(newVersion));
            db.execute(kCreateTable);
            // An older table keeps its columns; the missing ones are added so that
            // every later save still finds them.
            addMissingColumns(db);
        };
        _db = SqliteDatabase::open(QDir(_paths.getGlobalDatabasesPath()).filePath(QStringLiteral("main.db")), schema);
    }
    return *_db;
}

}  // namespace client
