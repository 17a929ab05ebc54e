#pragma once

// The cloud client's one caller of ZIV methods: POST "/r/<method>" with the
// arguments as a JSON object, every reply unwrapped by unwrapZivReply. Also the
// department calls, which the project and instrument editors use. Holds only the
// client, which outlives it.
//
// Every failure is a ThingsboardError: the client's for HTTP and transport
// failures, the unwrapping's for a refusal inside a successful reply.

#include "base/json.h"
#include "cloud/model/entity_id.h"
#include "cloud/model/ziv_department.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace cloud {

class ThingsboardClient;

// getDepartments reads one page of this many and asks for no further page.
inline constexpr int kDepartmentLimit = 500;

class ZivService final {
public:
    explicit ZivService(ThingsboardClient& client) : _client(client) {}

    // `method` without its one leading "/" (when written with one). The result is the
    // unwrapped reply, null for none.
    [[nodiscard]] QCoro::Task<client::Json> call(QString method, client::Json arguments);
    // As call(), with the arguments already written as a JSON object's text in
    // pieces, sent one after another (a body too large to pass through a JSON tree or
    // to join into one buffer).
    [[nodiscard]] QCoro::Task<client::Json> callText(QString method, QList<QByteArray> argumentsPieces);

    // Departments in tree order with their levels; records without an id or a name
    // are left out.
    [[nodiscard]] QCoro::Task<QList<ZivDepartment>> getDepartments();
    [[nodiscard]] QCoro::Task<> assignEntitiesToDepartment(QStringList entityIds, EntityType entityType,
                                                           QString targetDepartmentId);
    // The owner department of an asset or a device (a ThingsBoard read of its info);
    // none for any other type, without a request, and none when the record names no
    // department with an id and a name.
    [[nodiscard]] QCoro::Task<std::optional<ZivDepartment>> getEntityOwnerDepartment(EntityId entityId);

private:
    ThingsboardClient& _client;
};

}  // namespace cloud
