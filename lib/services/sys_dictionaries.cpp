/*
 * Builds the query for dictionary assets and turns its reply into options by code.
 * readSysDictionaries picks the entities whose code is kept and hands each options text to
 * parseSysDictOptions, which reads the array element by element through readEnabled and
 * readMetadata. No state is held between calls.
 */
#include "services/sys_dictionaries.h"

#include "base/text_form.h"
#include "cloud/model/entity_filter.h"

#include <memory>

namespace client {
namespace {

const QString kDictCode = QStringLiteral("dictCode");
const QString kDictOptions = QStringLiteral("dictOptions");

bool isKeptCode(const QString& code)
{
    return code == QLatin1String("alarm-level") || code == QLatin1String("monitoring-metric");
}

// An option without the flag counts as disabled. Numbers are on unless zero; other kinds go by
// their text, so " TRUE " and "1" are on while "yes" is off.
bool readEnabled(const Json& option)
{
    if (!option.contains("enabled"))
        return false;
    const Json& value = option["enabled"];
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0;
    const QString text = valueText(value).trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1");
}

// Thrown by readMetadata and caught in parseSysDictOptions, outside its loop, so one bad option
// drops the whole list, including options already read.
struct BrokenMetadata {};

std::optional<SysDictMetadata> readMetadata(const Json& option)
{
    if (!option.contains("metadata") || option["metadata"].is_null())
        return std::nullopt;
    const Json& metadata = option["metadata"];
    // The unit must be a string for the metadata to be accepted, but it is only checked, not kept.
    if (!metadata.is_object() || !metadata.contains("unit") || !metadata["unit"].is_string())
        throw BrokenMetadata();
    SysDictMetadata out;
    if (metadata.contains("deviceTypes") && metadata["deviceTypes"].is_string()) {
        QStringList types;
        // Blank parts are dropped: "a, ,b" gives a and b, and "," gives an empty list, which
        // differs from no list at all.
        for (const QString& part : qs(metadata["deviceTypes"].get<std::string>()).split(QLatin1Char(','))) {
            const QString type = part.trimmed();
            if (!type.isEmpty())
                types << type;
        }
        out.deviceTypes = types;
    }
    return out;
}

}  // namespace

cloud::EntityDataQuery sysDictionaryQuery()
{
    auto filter = std::make_shared<cloud::AssetTypeFilter>(QStringList{QStringLiteral("SysDict")}, QString());
    QList<cloud::EntityKey> latest{cloud::EntityKey(cloud::EntityKeyType::ATTRIBUTE, kDictCode),
                                   cloud::EntityKey(cloud::EntityKeyType::ATTRIBUTE, kDictOptions)};
    return cloud::EntityDataQuery(std::move(filter), cloud::EntityDataPageLink(kSysDictPageSize, 0), {},
                                  std::move(latest));
}

QList<SysDictOption> parseSysDictOptions(const QString& text)
{
    const auto parsed = json::tryParse(text.toUtf8());
    if (!parsed || !parsed->is_array())
        return {};
    QList<SysDictOption> options;
    try {
        for (const Json& element : *parsed) {
            if (!element.is_object())
                continue;
            const QString code = element.contains("code") && !element["code"].is_null()
                ? valueText(element["code"]).trimmed()
                : QString();
            // Skipped before the metadata is read, so an element without a code cannot void the
            // list.
            if (code.isEmpty())
                continue;
            const bool enabled = readEnabled(element);
            options.append(SysDictOption{code, enabled, readMetadata(element)});
        }
    } catch (const BrokenMetadata&) {
        return {};
    }
    return options;
}

SysDictionaries readSysDictionaries(const cloud::PageData<cloud::EntityData>& page)
{
    SysDictionaries out;
    for (const cloud::EntityData& entity : page.data) {
        const auto code = entity._latest(kDictCode, cloud::EntityKeyType::ATTRIBUTE);
        if (!code || !isKeptCode(code->trimmed()))
            continue;
        const auto options = entity._latest(kDictOptions, cloud::EntityKeyType::ATTRIBUTE);
        if (!options)
            continue;
        // Assignment replaces an earlier entity's options even when the new text parses to
        // nothing; an entity without the attribute was skipped above and replaces nothing.
        out[code->trimmed()] = parseSysDictOptions(*options);
    }
    return out;
}

}  // namespace client
