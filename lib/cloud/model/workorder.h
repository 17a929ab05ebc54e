#pragma once

// Work orders of the platform's QevWorkorder object and the small records that
// travel with them. Read leniently: a missing member takes the default noted.
// Status, type, role and entity-type values are carried as texts, unknown ones as
// they come.

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace cloud {

struct Workorder {
    QString id;
    std::optional<QString> workorderType;
    QString title;
    QString description;
    QString status = QStringLiteral("OPEN");
    std::optional<QString> createdBy;  // a user id
    std::optional<QDateTime> createTime;
    std::optional<QDateTime> closedTime;

    [[nodiscard]] static Workorder fromJson(const client::Json& map);
};

struct WorkorderUserInfo {
    QString userId;  // "userId", or "id"
    std::optional<QString> userName;  // "userName", or "name"
    std::optional<QString> displayName;
    std::optional<QString> email;
    std::optional<QString> phone;  // "phone", or "mobile"

    // The first of displayName, userName, email, phone, userId that is not blank,
    // trimmed; empty when none is.
    [[nodiscard]] QString label() const;

    [[nodiscard]] static WorkorderUserInfo fromJson(const client::Json& map);
};

// An assignee, collaborator or related entity of a work order.
struct WorkorderEntityRef {
    QString refRole;
    QString entityType;
    QString entityId;

    [[nodiscard]] static WorkorderEntityRef fromJson(const client::Json& map);
};

struct WorkorderAttachmentInfo {
    QString attachmentId;
    QString fileName;

    [[nodiscard]] static WorkorderAttachmentInfo fromJson(const client::Json& map);
};

// Where an attachment can be fetched; "contentType" and "expiresAt" are not kept.
struct WorkorderAttachmentDownloadUrl {
    QString downloadUrl;
    std::optional<QString> fileName;

    [[nodiscard]] static WorkorderAttachmentDownloadUrl fromJson(const client::Json& map);
};

// A downloaded attachment. The bytes are streamed to `filePath` rather than held, so
// `bytes` stays empty; `fileName` is the platform's name for it.
struct WorkorderAttachmentFile {
    QByteArray bytes;
    std::optional<QString> fileName;
    QString filePath;
};

}  // namespace cloud
