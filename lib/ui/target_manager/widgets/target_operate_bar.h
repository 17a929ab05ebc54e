#pragma once

// The operate bar of the target managers: "Initialization", the status's second
// button (stop, stop test, calibration test or test) and "Setting" in a row that
// scrolls sideways with the wheel and with drags, and "+ Add" outside it at the
// right end. The screen decides what a tap does; the bar only shows the texts.

#include "view_models/target_operate_rules.h"

#include <QPoint>
#include <QWidget>

#include <optional>

class QPushButton;
class QScrollArea;

namespace client {

class TargetOperateBar final : public QWidget {
    Q_OBJECT
public:
    explicit TargetOperateBar(QWidget* parent = nullptr);

    // Every state comes here; a style sheet re-polishes the button, so only a new
    // action changes it.
    void showAction(SecondAction action);
    void retranslate();

    [[nodiscard]] QPushButton* initializationButton() const { return _initialization; }
    [[nodiscard]] QPushButton* secondButton() const { return _second; }
    [[nodiscard]] QPushButton* settingButton() const { return _setting; }
    [[nodiscard]] QPushButton* addButton() const { return _add; }
    [[nodiscard]] QScrollArea* row() const { return _scroll; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Drag {
        QPoint from;  // global
        int startValue;
        bool moving;
    };

    std::optional<SecondAction> _shown;
    std::optional<Drag> _drag;
    QScrollArea* _scroll;
    QPushButton* _initialization;
    QPushButton* _second;
    QPushButton* _setting;
    QPushButton* _add;
};

}  // namespace client
