#include "ui/starter/asset_store.h"

#include <QFile>
#include <QStringDecoder>

#include <stdexcept>

namespace shell {

AssetStore::AssetStore(QString root) : _root(std::move(root)) {}

QByteArray AssetStore::loadBytes(const QString& key) const
{
    QFile file(_root + QLatin1Char('/') + key);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Unable to load asset: " + key.toStdString());
    return file.readAll();
}

QString AssetStore::loadString(const QString& key) const
{
    const QByteArray bytes = loadBytes(key);
    // A leading byte-order mark stays in the text, so the text's UTF-8 form is the file.
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = decode(bytes);
    if (decode.hasError() || text.toUtf8() != bytes)
        throw std::runtime_error("Asset is not valid UTF-8 text: " + key.toStdString());
    return text;
}

}  // namespace shell
