#pragma once

// One fusion of the list: master and slave names, the fusion's numbers and target
// tags, and its three actions. It shows the item it was made with and does not
// react to taps on itself.

#include "view_models/fusion/fusion_manage_model.h"

#include <QFrame>

namespace client {

class FusionCard final : public QFrame {
    Q_OBJECT
public:
    explicit FusionCard(const FusionItem& item, QWidget* parent = nullptr);

Q_SIGNALS:
    void calibrateClicked();
    void editClicked();
    void deleteClicked();
};

}  // namespace client
