#pragma once

// A project's alarm contacts as one SERVER_SCOPE attribute of its asset,
// "externalAlarmContacts": a JSON array of AlarmContact objects, always read and
// written whole. UI thread only.

#include "base/json.h"
#include "cloud/model/entity_id.h"
#include "services/project/alarm_contact.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace cloud {
class ThingsboardClient;
}

namespace client {

inline constexpr const char* kAlarmContactsKey = "externalAlarmContacts";

struct StoredAlarmContacts {
    QList<AlarmContact> contacts;  // in stored order
    // A stored value that is no array of contact objects (logged): the list is empty,
    // and a whole-list write would lose what is stored.
    bool unreadable = false;
};

class AlarmContactStore final {
public:
    // No attribute, a blank text or a value that is not text: no contacts. A failed read is logged
    // and raised as it came.
    [[nodiscard]] static QCoro::Task<StoredAlarmContacts> queryByAssetId(cloud::ThingsboardClient& client,
                                                                        cloud::AssetId assetId);
    // Replaces the stored list with `contacts` (each as toJson gives it). True only
    // when the platform took it; a failure or refusal is logged, never raised.
    [[nodiscard]] static QCoro::Task<bool> save(cloud::ThingsboardClient& client, cloud::AssetId assetId,
                                                QList<AlarmContact> contacts);
};

}  // namespace client
