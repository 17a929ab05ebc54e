#pragma once

// The one-column picker of the target models, titled "Select target model", on the
// current model (the first entry when it is empty or not offered). Confirm hands the
// selected entry to `onChosen`; the picker closes in every case.

#include <QString>

#include <functional>

class QListWidget;
class QWidget;

namespace client {

class ModalOverlay;

// The overlay shown, null without an anchor. The list is the pop-up's child.
ModalOverlay* showTargetModelPicker(QWidget* anchor, const QString& current,
                                    std::function<void(const QString& model)> onChosen);

// The list of the picker shown in `overlay`; null when it holds none.
[[nodiscard]] QListWidget* targetModelList(const ModalOverlay* overlay);

}  // namespace client
