/*
 * Carries the fusion editor's inputs through the screen factory: the opener packs the scope and
 * the optional data, and the entry unpacks and checks them before it builds the page. Both sides
 * must agree on the screen name, the "initialData" key and the exact type DeviceScope in the
 * context.
 */
#include "ui/pages/fusion/fusion_editor.h"

#include "base/log.h"
#include "ui/pages/fusion/fusion_save_page.h"

namespace client {

QCoro::Task<bool> openFusionEditor(QWidget* from, DeviceScope scope, std::optional<FusionSaveInitialData> initialData)
{
    shell::ScreenInputs inputs;
    if (initialData)
        inputs.json["initialData"] = initialData->toJson();
    inputs.context = scope;
    const auto result = co_await shell::screensFor(from).open(from, kFusionSaveScreen, std::move(inputs));
    // A screen closed without a result counts as not saved.
    co_return result && result->toBool();
}

shell::ScreenEntry fusionSaveScreen()
{
    return {kFusionSaveScreen, [](const shell::ScreenInputs& inputs) -> QWidget* {
                // The pointer form of any_cast gives null for an empty or differently typed
                // context instead of throwing.
                const auto* scope = std::any_cast<DeviceScope>(&inputs.context);
                if (!scope)
                    return nullptr;
                std::optional<FusionSaveInitialData> initialData;
                try {
                    if (const Json* given = json::readObjectOpt(inputs.json, "initialData"))
                        initialData = FusionSaveInitialData::fromJson(*given);
                } catch (const JsonError& e) {
                    debugLog(QStringLiteral("Fusion editor inputs refused: ") + qs(e.what()));
                    return nullptr;
                }
                return new FusionSavePage(scope->services, scope->device, std::move(initialData));
            }};
}

}  // namespace client
