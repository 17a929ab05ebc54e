/*
 * Loads a project's alarm contacts from one attribute of its asset and writes the whole list back,
 * keeping nothing between calls. A read ends in one of three ways: an exception when the request
 * fails, `unreadable` when the stored text cannot be parsed, or else the list, which may be empty.
 * Callers need to look at `unreadable` before they save, because save does not read the old value
 * first.
 */
#include "services/project/alarm_contact_store.h"

#include "base/log.h"
#include "base/user_text.h"
#include "cloud/service/attribute_service.h"
#include "cloud/thingsboard_client.h"
#include "services/project/attribute_values.h"

namespace client {

namespace {

const QString kLogPrefix = QStringLiteral("解析 externalAlarmContacts 失败: ");

}  // namespace

QCoro::Task<StoredAlarmContacts> AlarmContactStore::queryByAssetId(cloud::ThingsboardClient& client,
                                                                   cloud::AssetId assetId)
{
    const cloud::EntityId entity = assetId;
    const QStringList keys{QString::fromLatin1(kAlarmContactsKey)};
    cloud::AttributeKvEntries entries;
    try {
        entries = co_await client.getAttributeService().getAttributeKvEntries(entity, keys);
    } catch (const Cancelled&) {
        // Caught ahead of the general handler so that a cancelled read is passed on without a log
        // line.
        throw;
    } catch (const std::exception& e) {
        debugLog(kLogPrefix + userText(e));
        throw;
    }
    StoredAlarmContacts stored;
    const auto value = firstValue(entries, keys.first());
    // `text` points into `value`, and is null both for a missing attribute and for one of another
    // type.
    const auto* text = value ? std::get_if<QString>(&*value) : nullptr;
    // A blank text holds nothing a write could lose.
    if (!text || text->trimmed().isEmpty())
        co_return stored;
    try {
        // Assigned only after the whole array has been converted, so one bad contact leaves the
        // list empty rather than half filled.
        stored.contacts = alarmContactsFromJson(Json::parse(text->toStdString()));
    } catch (const std::exception& e) {
        debugLog(kLogPrefix + QString::fromUtf8(e.what()));
        stored.unreadable = true;
    }
    co_return stored;
}

QCoro::Task<bool> AlarmContactStore::save(cloud::ThingsboardClient& client, cloud::AssetId assetId,
                                          QList<AlarmContact> contacts)
{
    // With no contacts this stays an empty array, which is written as such; the attribute is not
    // removed.
    Json list = Json::array();
    for (const AlarmContact& contact : contacts)
        list.push_back(contact.toJson());
    Json attributes = Json::object();
    attributes[kAlarmContactsKey] = std::move(list);
    const cloud::EntityId entity = assetId;
    const QString scope = QStringLiteral("SERVER_SCOPE");
    try {
        const bool written = co_await client.getAttributeService().saveEntityAttributesV2(entity, scope, attributes);
        if (!written)
            debugLog(kLogPrefix + QStringLiteral("the platform refused the write"));
        co_return written;
    } catch (const Cancelled&) {
        // Cancellation still leaves as an exception; false stands for a refused or failed write.
        throw;
    } catch (const std::exception& e) {
        debugLog(kLogPrefix + userText(e));
        co_return false;
    }
}

}  // namespace client
