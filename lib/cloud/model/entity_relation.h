#pragma once

// A directed relation between two platform entities.

#include "base/json.h"
#include "cloud/model/entity_id.h"

#include <optional>

namespace cloud {

enum class RelationTypeGroup { COMMON, ALARM, DASHBOARD, RULE_CHAIN, RULE_NODE };

[[nodiscard]] RelationTypeGroup relationTypeGroupFromString(const QString& text);
[[nodiscard]] QString toShortString(RelationTypeGroup value);
[[nodiscard]] QString toString(RelationTypeGroup value);

struct EntityRelation final {
    EntityRelation(EntityId from, EntityId to, QString type,
                   RelationTypeGroup typeGroup = RelationTypeGroup::COMMON,
                   std::optional<client::Json> additionalInfo = std::nullopt);

    EntityId from;
    EntityId to;
    QString type;  // "Contains", "Measures", "3D_Fusion", …
    RelationTypeGroup typeGroup;
    std::optional<client::Json> additionalInfo;  // a JSON object

    // "additionalInfo" may arrive as an object or as the JSON text of one.
    [[nodiscard]] static EntityRelation fromJson(const client::Json& map);
    [[nodiscard]] client::Json toJson() const;
    [[nodiscard]] QString toString() const;
};

}  // namespace cloud
