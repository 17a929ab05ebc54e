/*
 * Builds the dialog that picks what a new fallback path stands in for. Each choice is a radio
 * button, and a point's button carries the point id as a property. Confirm turns the checked
 * button into a FallbackForRef, closes the pop-up and then calls back.
 */
#include "ui/target_manager/cruise_path/cruise_path_dialogs.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/components/popup_wrap.h"
#include "ui/target_manager/cruise_path/cruise_path_groups.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr qreal kDialogWidth = 360;
// The whole-path button does not get this property, and an unset property reads as an invalid
// QVariant. That keeps the whole path distinct from a point with id 0.
const char* const kPointProperty = "cruisePointId";

QLabel* plainText(const QString& text, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

}  // namespace

PopupWrap* showFallbackForDialog(QWidget* anchor, const CruisePath& path,
                                 std::function<void(const FallbackForRef& ref)> onResult)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(plainText(t.cruisePathDialogPath(QString::number(path.id)), body));
    auto* choices = new QButtonGroup(body);
    auto addChoice = [&](const QString& text, std::optional<int> pointId) {
        auto* radio = new QRadioButton(text, body);
        if (pointId)
            radio->setProperty(kPointProperty, *pointId);
        choices->addButton(radio);
        column->addWidget(radio);
        return radio;
    };
    // A button group is exclusive by default, so choosing a point clears this one and one choice
    // stays checked.
    addChoice(t.cruisePathWhole(), std::nullopt)->setChecked(true);
    for (int id : cruisePointIds(path))
        addChoice(t.cruisePathCruisePoint(QString::number(id)), id);

    // Copied because path is a reference that may be gone when the user confirms.
    const int pathId = path.id;
    auto* popup = new PopupWrap(t.cruisePathAddFallback(), body, kDialogWidth,
                                [body, choices, pathId, onResult = std::move(onResult)] {
                                    FallbackForRef ref{pathId, std::nullopt};
                                    if (QAbstractButton* chosen = choices->checkedButton()) {
                                        const QVariant point = chosen->property(kPointProperty);
                                        if (point.isValid())
                                            ref.pointId = point.toInt();
                                    }
                                    // The local copy keeps the callback usable even if closing the
                                    // pop-up destroys this lambda and its captures.
                                    const auto answer = onResult;
                                    closePopup(body);
                                    if (answer)
                                        answer(ref);
                                });
    popup->setObjectName(QStringLiteral("cruisePathFallbackDialog"));
    popup->cancelButton()->setText(t.cancel());
    popup->confirmButton()->setText(t.confirm());
    showPopup(anchor, popup);
    return popup;
}

}  // namespace client
