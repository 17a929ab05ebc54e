#pragma once

// The platform's system dictionaries the client keeps: their query, and the reading
// of a query page into options by dictionary code. Dictionaries are assets of type
// "SysDict" holding their code and options as attributes.

#include "cloud/model/entity_data.h"
#include "cloud/model/entity_data_query.h"
#include "cloud/model/page_data.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace client {

struct SysDictMetadata {
    std::optional<QStringList> deviceTypes;  // the device types the option applies to
};

struct SysDictOption {
    QString code;  // trimmed, never empty
    bool enabled = false;
    std::optional<SysDictMetadata> metadata;
};

using SysDictionaries = std::map<QString, QList<SysDictOption>>;

inline constexpr int kSysDictPageSize = 100;

// The first page of "SysDict" assets with their "dictCode" and "dictOptions".
[[nodiscard]] cloud::EntityDataQuery sysDictionaryQuery();

// The options of one "dictOptions" text, in order. Text that is no JSON array, or an
// option whose "metadata" breaks its form, gives the empty list.
[[nodiscard]] QList<SysDictOption> parseSysDictOptions(const QString& text);

// The kept dictionaries of a query page; a later entity of the same code wins.
[[nodiscard]] SysDictionaries readSysDictionaries(const cloud::PageData<cloud::EntityData>& page);

}  // namespace client
