/*
 * Holds the two steps that project screens share when saving: writing attributes and closing the
 * attempt. A refused write becomes an exception, so callers meet it in the same catch as a failed
 * request. They keep the exception as a pointer and pass it to endSave, where null means success.
 */
#include "ui/pages/project/save_outcome.h"

#include "cloud/service/attribute_service.h"
#include "cloud/thingsboard_client.h"
#include "ui/components/failure_report.h"
#include "ui/components/toast.h"
#include "ui/shell/router.h"

#include <QVariant>
#include <QWidget>

namespace client {

QCoro::Task<> saveServerAttributes(cloud::ThingsboardClient& cloud, cloud::EntityId entity, Json attributes,
                                   QString refused)
{
    const QString scope = QStringLiteral("SERVER_SCOPE");
    const bool written = co_await cloud.getAttributeService().saveEntityAttributesV2(entity, scope, attributes);
    if (!written)
        throw SaveFailure(refused);
}

void endSave(QWidget* page, Clock& clock, const SaveTexts& texts, const std::exception_ptr& failure,
             const std::function<void()>& idle, const std::function<void()>& announce)
{
    if (failure) {
        // An exception_ptr can be read only by rethrowing it; an exception not derived from
        // std::exception would travel on to the caller.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            logFailure(texts.logPrefix, e, WithStack::no);
            if (page) {
                showFailureToast(page, texts.failed, e, clock);
                idle();
            }
        }
        return;
    }
    if (!page)
        return;
    idle();
    showToast(page, texts.done, clock, ToastKind::success);
    announce();
    if (shell::Router* router = shell::Router::of(page))
        router->popPage(page, QVariant(true));
}

}  // namespace client
