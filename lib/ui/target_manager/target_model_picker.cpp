/*
 * Builds a list of targetModels(), puts it in a PopupWrap and shows that over the anchor. The
 * confirm callback reads the list's current row, closes the pop-up and then reports the text. The
 * list's object name links the two functions, as targetModelList finds it again by that name.
 */
#include "ui/target_manager/target_model_picker.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "ui/target_manager/target_editor_draft.h"

#include <QListWidget>

namespace client {
namespace {

constexpr qreal kPickerWidth = 320;
constexpr int kRowHeight = 40;

}  // namespace

ModalOverlay* showTargetModelPicker(QWidget* anchor, const QString& current,
                                    std::function<void(const QString& model)> onChosen)
{
    if (!anchor)
        return nullptr;
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("targetModelList"));
    list->setFrameShape(QFrame::NoFrame);
    for (const QString& model : targetModels()) {
        auto* item = new QListWidgetItem(model, list);
        item->setTextAlignment(Qt::AlignCenter);
        item->setSizeHint(QSize(0, kRowHeight));
    }
    // Five models give 40 * 5 + 2 = 202.
    list->setFixedHeight(kRowHeight * list->count() + 2);
    // indexOf gives -1 for a model that is not offered, which max raises to the first row; "J120"
    // gives row 2.
    list->setCurrentRow(std::max<int>(0, static_cast<int>(targetModels().indexOf(current))));
    auto* popup = new PopupWrap(l10n::AppL10n::of().selectTargetModelTitle(), list, kPickerWidth,
                                [list, onChosen = std::move(onChosen)] {
                                    const QListWidgetItem* item = list->currentItem();
                                    // The text is copied before the pop-up closes, so onChosen
                                    // does not depend on the list or its item still being there.
                                    const QString chosen = item ? item->text() : QString();
                                    closePopup(list);
                                    if (item && onChosen)
                                        onChosen(chosen);
                                });
    return showPopup(anchor, popup);
}

QListWidget* targetModelList(const ModalOverlay* overlay)
{
    return overlay ? overlay->findChild<QListWidget*>(QStringLiteral("targetModelList")) : nullptr;
}

}  // namespace client
