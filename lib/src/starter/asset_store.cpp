/*
 * Reads a whole file below the root as UTF-8 text, opening it anew on each call and throwing when
 * it cannot be opened.
 */
#include "src/starter/asset_store.h"

#include <QFile>

#include <stdexcept>

namespace shell {

AssetStore::AssetStore(QString root) : _root(std::move(root)) {}

QString AssetStore::loadString(const QString& key) const
{
    QFile file(_root + QLatin1Char('/') + key);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Unable to load asset: " + key.toStdString());
    return QString::fromUtf8(file.readAll());
}

}  // namespace shell
