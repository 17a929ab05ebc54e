#pragma once

// One entry of a work order's history. The platform sends either the event itself
// or a record holding it under "event" beside the actor and target user; details
// some events carry only inside "detailJson" are read from there.

#include "cloud/model/workorder.h"

#include <optional>

namespace cloud {

struct WorkorderEvent {
    QString id;
    QString eventType;
    std::optional<QString> toStatus;
    std::optional<QString> entityType;
    std::optional<QString> entityId;
    std::optional<QString> comment;
    std::optional<QString> updateTitle;
    std::optional<QString> updateDescription;
    std::optional<QString> updateWorkorderType;
    std::optional<WorkorderAttachmentInfo> attachment;
    std::optional<QString> actorUserId;
    std::optional<WorkorderUserInfo> actor;
    std::optional<WorkorderUserInfo> targetUser;
    std::optional<QDateTime> createTime;

    // An attachment with an id or a file name.
    [[nodiscard]] bool hasAttachment() const;

    [[nodiscard]] static WorkorderEvent fromJson(const client::Json& record);
};

}  // namespace cloud
