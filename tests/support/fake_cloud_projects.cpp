/*
 * Serves departments, ownership changes and images for the fake cloud, and loads the seed data
 * behind them. Uploaded pictures and drawn floor plans share one map, keyed by the last part of
 * their public link, so the same GET serves both. An upload passes through a multipart reader to
 * the method that stores the bytes and builds the resource record. Seeding also fills in history
 * points and live rows, and reports a bad entry as text.
 */
#include "support/fake_cloud.h"

#include "support/fake_cloud_parts.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace support {

using client::Json;
using namespace fake_cloud;

namespace {

const QString kPublicImages = QStringLiteral("/api/images/public/");

struct FormPart {
    QByteArray name;
    QByteArray fileName;
    QByteArray contentType;
    QByteArray body;
};

// The parameter `key` of a header value (`form-data; name="file"; filename="a.png"`).
QByteArray headerParameter(const QByteArray& value, const QByteArray& key)
{
    for (QByteArray piece : value.split(';')) {
        piece = piece.trimmed();
        // Matching at the start of the piece, with the '=', keeps a search for name from stopping
        // at filename=.
        if (!piece.startsWith(key + '='))
            continue;
        QByteArray v = piece.mid(key.size() + 1).trimmed();
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
            v = v.mid(1, v.size() - 2);
        return v;
    }
    return {};
}

// A multipart/form-data body split at its boundary, read by hand as a server would.
std::optional<QList<FormPart>> formParts(const QByteArray& contentType, const QByteArray& body)
{
    // Only the type test is lowercased; the boundary is read from the original value because its
    // case matters.
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data"))
        return std::nullopt;
    const QByteArray boundary = headerParameter(contentType, "boundary");
    if (boundary.isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    QList<FormPart> parts;
    qsizetype at = body.indexOf(delimiter);
    if (at < 0)
        return std::nullopt;
    while (true) {
        at += delimiter.size();
        // Here `at` is just past a delimiter: "--" closes the body, a line break opens another
        // part, and anything else makes the whole body unreadable.
        if (body.mid(at, 2) == "--")
            return parts;
        if (body.mid(at, 2) != "\r\n")
            return std::nullopt;
        at += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", at);
        // The line break before a delimiter belongs to the delimiter, not to the part's content.
        const qsizetype next = body.indexOf("\r\n" + delimiter, at);
        // A blank line found only after the next delimiter belongs to a later part, so this one
        // has no complete header block.
        if (headEnd < 0 || next < 0 || headEnd > next)
            return std::nullopt;
        FormPart part;
        for (const QByteArray& line : body.mid(at, headEnd - at).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = headerParameter(value, "name");
                part.fileName = headerParameter(value, "filename");
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        // Skips the four bytes of the blank line. With headEnd at 60 and next at 100 the body
        // starts at 64 and holds 36 bytes.
        part.body = body.mid(headEnd + 4, next - headEnd - 4);
        parts.append(part);
        // Steps over the line break onto the delimiter, which the top of the loop then skips.
        at = next + 2;
    }
}

bool isAdmin(const Json& user)
{
    if (!user.is_object() || !user.contains("roles") || !user["roles"].is_array())
        return false;
    for (const Json& role : user["roles"]) {
        const QString name = role.is_string() ? client::qs(role.get<std::string>()).trimmed().toLower() : QString();
        if (name == QLatin1String("ziv-admin") || name == QLatin1String("qev-platform-admin"))
            return true;
    }
    return false;
}

// A plain floor plan: walls, rooms and a corridor, no text.
QByteArray drawnPlan(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0xf4, 0xf1, 0xea));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The line width grows with the picture but stays at 3 or more: 1000 wide gives 5, 400 wide
    // gives 3.
    painter.setPen(QPen(QColor(0x3b, 0x44, 0x52), std::max(3, width / 200)));
    const QRectF outer(width * 0.05, height * 0.08, width * 0.9, height * 0.84);
    painter.drawRect(outer);
    painter.drawLine(QPointF(outer.left(), outer.center().y()), QPointF(outer.right(), outer.center().y()));
    // Three cross walls make four rooms a side, and each wall stops 5% of the height short of the
    // middle line to leave the corridor open. At width 1000 they stand at x 275, 500 and 725.
    for (int i = 1; i < 4; ++i) {
        const qreal x = outer.left() + outer.width() * i / 4;
        painter.drawLine(QPointF(x, outer.top()), QPointF(x, outer.center().y() - height * 0.05));
        painter.drawLine(QPointF(x, outer.center().y() + height * 0.05), QPointF(x, outer.bottom()));
    }
    painter.setPen(QPen(QColor(0x5b, 0x8d, 0xd6), 2, Qt::DashLine));
    painter.drawLine(QPointF(outer.left(), outer.center().y() - height * 0.05),
                     QPointF(outer.right(), outer.center().y() - height * 0.05));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

}  // namespace

void FakeCloud::_serveProjects()
{
    serveZiv(QStringLiteral("ZivAuthDept__findPage"), [this](const Json&) {
        Json page = Json::object();
        page["items"] = departments;
        page["total"] = departments.size();
        return zivOk(page);
    });
    serve("POST", QStringLiteral("/r/QevTbResourceRef__batchAssignByTbEntityId"), [this](const RecordedRequest& request) {
        // Role, body and department are checked in this order, and no record is touched until all
        // three have passed.
        if (!isAdmin(user))
            return forbidden();
        const auto arguments = client::json::tryParse(request.body);
        if (!arguments || !arguments->is_object())
            return plainTextBadRequest("Request body must be a JSON object");
        const std::string deptId = arguments->value("targetDeptId", "");
        const Json* department = nullptr;
        for (const Json& d : departments) {
            if (d.value("id", "") == deptId)
                department = &d;
        }
        if (!department)
            return zivRefusal(404, QStringLiteral("Department not found"));
        Json owner = Json::object();
        owner["id"] = deptId;
        owner["name"] = department->value("deptName", "");
        const bool devices = arguments->value("tbEntityType", "") == "DEVICE";
        for (const Json& id : arguments->value("tbEntityIds", Json::array())) {
            // findById points into the store, so the owner is written to the held record itself. A
            // type other than DEVICE is looked up among the assets, and an id that isn't held is
            // skipped while the call still succeeds.
            if (Json* record = findById(devices ? _devices : _assets, valueText(id)))
                (*record)["ownerOrg"] = owner;
        }
        return zivOk(true);
    });
}

// Answers the image upload and the public image download. nullopt means the request is neither,
// which differs from the 404 for an unknown key.
std::optional<FakeResponse> FakeCloud::_projects(const RecordedRequest& request)
{
    if (request.path == QLatin1String("/api/image") && request.method == "POST")
        return _uploadImage(request);
    if (request.path.startsWith(kPublicImages) && request.method == "GET") {
        const auto image = _images.find(request.path.mid(kPublicImages.size()));
        if (image == _images.end())
            return notFound();
        return FakeResponse::text(image->second.bytes, 200, image->second.mediaType);
    }
    return std::nullopt;
}

FakeResponse FakeCloud::_uploadImage(const RecordedRequest& request)
{
    const auto parts = formParts(request.header("Content-Type"), request.body);
    if (!parts)
        return errorReply(400, 31, QStringLiteral("Current request is not a multipart request"));
    for (const FormPart& part : *parts) {
        if (part.name != "file")
            continue;
        const QString title = QString::fromUtf8(part.fileName);
        return FakeResponse::json(putImage(title.isEmpty() ? QStringLiteral("image") : title, part.body));
    }
    return errorReply(400, 31, QStringLiteral("Required request part 'file' is not present"));
}

Json FakeCloud::putImage(const QString& title, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    const QSize size = reader.size();
    // The first half comes from the content and the second from the counter, so storing the same
    // bytes twice gives two keys.
    const QString key = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16)) +
                        QLatin1Char('-') + QString::number(++_ids);
    // Bytes that no image reader recognises are still stored, as application/octet-stream, and
    // their descriptor then carries -1 for width and height.
    const QByteArray mediaType = format.isEmpty() ? QByteArray("application/octet-stream") : "image/" + format;
    _images[key] = {bytes, mediaType};

    Json record = Json::object();
    // Uses the count already raised for the key, padded to 12 digits: 7 ends the id in
    // 000000000007.
    record["id"] = idObject(QStringLiteral("TB_RESOURCE"),
                            QStringLiteral("0f0e0d0c-0000-4000-8000-%1").arg(_ids, 12, 10, QLatin1Char('0')));
    record["createdTime"] = _clock.nowMs();
    record["tenantId"] = user["tenantId"];
    record["title"] = client::str(title);
    record["resourceType"] = "IMAGE";
    record["resourceKey"] = client::str(key);
    record["publicResourceKey"] = client::str(key);
    record["fileName"] = client::str(title);
    record["public"] = true;
    record["link"] = client::str(QStringLiteral("/api/images/tenant/") + key);
    record["publicLink"] = client::str(kPublicImages + key);
    Json descriptor = Json::object();
    descriptor["mediaType"] = mediaType.toStdString();
    descriptor["width"] = size.width();
    descriptor["height"] = size.height();
    descriptor["size"] = bytes.size();
    record["descriptor"] = std::move(descriptor);
    return record;
}

QByteArray FakeCloud::image(const QString& publicLink) const
{
    // Takes a full public link or the bare key; an unknown one gives empty bytes.
    const auto it = _images.find(publicLink.startsWith(kPublicImages) ? publicLink.mid(kPublicImages.size()) : publicLink);
    return it == _images.end() ? QByteArray() : it->second.bytes;
}

// Returns "" on success, or the reason the seed was refused. It stores as it goes, so rows before
// a bad one stay in place.
QString FakeCloud::_seedProjects(const Json& seed)
{
    if (seed.contains("departments")) {
        if (!seed["departments"].is_array())
            return QStringLiteral("\"departments\" must be a list");
        departments = seed["departments"];
    }
    // Drawn floor plans, each stored as an uploaded image under its "key".
    for (const Json& row : seed.value("images", Json::array())) {
        const int width = row.value("width", 0);
        const int height = row.value("height", 0);
        const std::string key = row.value("key", "");
        if (width < 1 || height < 1 || key.empty())
            return QStringLiteral("an image wants key, width and height");
        // The seed's key is used as it is, so other seeded data can name the link in advance; a
        // repeated key replaces the earlier picture.
        _images[client::qs(key)] = {drawnPlan(width, height), QByteArrayLiteral("image/png")};
    }
    // Points every `stepMinutes` over the last `hours`, `base` plus a slow swing.
    const qint64 now = _clock.nowMs();
    for (const Json& row : seed.value("history", Json::array())) {
        const qint64 hours = row.value("hours", 24);
        // At least one minute, since a step of zero would never end the loop below.
        const qint64 step = std::max<qint64>(1, row.value("stepMinutes", 30)) * 60 * 1000;
        const double base = row.value("base", 0.0);
        const double swing = row.value("swing", 1.0);
        const QString type = client::qs(row.value("entityType", "DEVICE"));
        const QString id = client::qs(row.value("id", ""));
        const QString key = client::qs(row.value("key", ""));
        if (id.isEmpty() || key.isEmpty())
            return QStringLiteral("a history row wants id and key");
        // Counts forward from the oldest point: 24 hours at 30 minutes gives 49 points, both ends
        // included.
        for (qint64 ts = now - hours * 3600 * 1000; ts <= now; ts += step) {
            // The swing repeats every six hours counted from the epoch, not from the seed time.
            // With base 20 and swing 2 the value is 22 at 90 minutes into a period and 18 at 270.
            const double phase = double(ts % (6 * 3600 * 1000)) / (6 * 3600 * 1000);
            addPoint(type, id, key, ts, base + swing * std::sin(phase * 2 * std::numbers::pi));
        }
    }
    if (seed.contains("live")) {
        if (!seed["live"].is_array())
            return QStringLiteral("\"live\" must be a list");
        live = seed["live"];
    }
    return {};
}

}  // namespace support
