#pragma once

// What the work-order screens send. Each toJson writes its members in a fixed order.

#include "base/json.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace cloud {

// {"fileName", "contentBase64"}: the file's bytes already in standard Base64 (padded,
// no line breaks), kept as encoded so a large file is never encoded twice.
struct WorkorderAttachmentRequest {
    QString fileName;
    QByteArray contentBase64;

    [[nodiscard]] client::Json toJson() const;
};

struct WorkorderEntityRefRequest {
    QString refRole;
    QString entityType;
    QString entityId;

    [[nodiscard]] client::Json toJson() const;
};

// "workorderType", "title", "description" always (null when unset); "attachment"
// only when set; "refs" only when not empty.
struct WorkorderCreateRequest {
    std::optional<QString> workorderType;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<WorkorderAttachmentRequest> attachment;
    QList<WorkorderEntityRefRequest> refs;

    [[nodiscard]] client::Json toJson() const;
    // {"data": toJson()} as compact JSON text in pieces to send one after another:
    // the text before the attachment's Base64, that text itself (shared, not
    // copied), the text after it; one piece without an attachment. A large file is
    // so never held twice, in a JSON tree or in a joined body.
    [[nodiscard]] QList<QByteArray> argumentsPieces() const;
};

// Only the members that are set: an edit sends what changed.
struct WorkorderUpdateRequest {
    std::optional<QString> workorderType;
    std::optional<QString> title;
    std::optional<QString> description;

    [[nodiscard]] client::Json toJson() const;
};

// "op" is "ADD" or "REMOVE".
struct WorkorderRefActionRequest {
    QString op;
    QString refRole;
    QString entityType;
    QString entityId;

    [[nodiscard]] client::Json toJson() const;
};

struct WorkorderStatusActionRequest {
    QString targetStatus;

    [[nodiscard]] client::Json toJson() const;
};

// Each member only when set.
struct WorkorderCommentRequest {
    std::optional<QString> comment;
    std::optional<WorkorderAttachmentRequest> attachment;

    [[nodiscard]] client::Json toJson() const;
};

}  // namespace cloud
