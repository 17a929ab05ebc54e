/*
 * Checks a picked picture, wraps it as a form and reads the platform's answer back as a plan.
 * uploadFloorPlan takes the file as given and does not repeat the work of checkFloorPlanFile, so
 * that check belongs before it. The upload itself is one post: floorPlanForm makes the body and
 * its matching content type, and floorPlanFromImageRecord builds the plan from the reply.
 */
#include "services/project/floor_plan_upload.h"

#include "cloud/thingsboard_client.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>

namespace client {

FloorPlanFileCheck checkFloorPlanFile(const QString& path)
{
    FloorPlanFileCheck check;
    const QFileInfo info(path);
    if (info.exists() && info.size() > kFloorPlanUploadLimit) {
        check.problem = FloorPlanFileProblem::tooLarge;
        return check;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        check.problem = FloorPlanFileProblem::unreadable;
        check.reason = file.errorString();
        return check;
    }
    // Read one byte past the limit: a file that grew since it was looked at still counts.
    QByteArray bytes = file.read(kFloorPlanUploadLimit + 1);
    // A file of exactly 1048576 bytes passes; the extra byte read makes 1048577 and is refused.
    if (bytes.size() > kFloorPlanUploadLimit) {
        check.problem = FloorPlanFileProblem::tooLarge;
        return check;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer).toLower();
    if (format != "png" && format != "jpeg") {
        check.problem = FloorPlanFileProblem::notAPicture;
        check.reason = QStringLiteral("not a JPEG or PNG picture");
        return check;
    }
    check.file = {info.fileName(), std::move(bytes)};
    return check;
}

std::pair<QByteArray, QByteArray> floorPlanForm(const FloorPlanFile& file)
{
    // Random, so that the file's own bytes are very unlikely to hold the boundary, which would end
    // the part early.
    const QByteArray boundary =
        "----QuorvaneForm" + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    QByteArray name = file.fileName.toUtf8();
    // Working on single bytes is enough: UTF-8 writes non-ASCII characters with bytes above 127,
    // so none of them can be mistaken for these four.
    for (char& c : name) {
        if (c == '"' || c == '\r' || c == '\n' || c == '\\')
            c = '_';
    }
    QByteArray body;
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"" + name + "\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += file.bytes;
    // The line break before the boundary belongs to the boundary, not to the file, and the two
    // dashes after it close the form.
    body += "\r\n--" + boundary + "--\r\n";
    return {body, "multipart/form-data; boundary=" + boundary};
}

FloorPlan floorPlanFromImageRecord(const Json& record, const QString& projectName)
{
    json::expectObject(record, "image");
    const qint64 createdTime = json::read<qint64>(record, "createdTime");
    FloorPlan plan;
    plan.id = QStringLiteral("floor-plan-") + QString::number(createdTime);
    plan.name = projectName + QStringLiteral("平面图");
    plan.floorLevel = QStringLiteral("平面图");
    // The record's "id" is itself an object, and the text wanted is its inner "id" member.
    plan.imageResourceId = json::read<QString>(json::readObject(record, "id"), "id");
    plan.publicLink = json::readOpt<QString>(record, "publicLink");
    if (const Json* descriptor = json::readObjectOpt(record, "descriptor")) {
        plan.imageWidth = json::readOpt<int>(*descriptor, "width");
        plan.imageHeight = json::readOpt<int>(*descriptor, "height");
    }
    plan.scale = 100;
    plan.unit = QStringLiteral("米");
    plan.displayOrder = 1;
    return plan;
}

QCoro::Task<FloorPlan> uploadFloorPlan(cloud::ThingsboardClient& client, FloorPlanFile file, QString projectName)
{
    auto [bytes, contentType] = floorPlanForm(file);
    cloud::RequestBody body = cloud::RawBody{std::move(bytes), std::move(contentType)};
    const QString path = QStringLiteral("/api/image");
    const cloud::HttpReply reply = co_await client.post(path, std::move(body));
    co_return floorPlanFromImageRecord(reply.body, projectName);
}

}  // namespace client
