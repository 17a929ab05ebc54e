#pragma once

// The operate bar of the target managers: "Initialization", the status's second
// button (stop, stop test, calibration test or test) and "Setting" (or, on the M9
// screen, "Light" and "Vision Sensor Settings") in a row that scrolls sideways with
// the wheel and with drags, and "+ Add" outside it at the right end. The screen
// decides what a tap does; the bar only shows the texts.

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
    // Where the settings panels open from: one "Setting" menu, or a button each.
    enum class Settings { menu, panels };

    explicit TargetOperateBar(QWidget* parent = nullptr, Settings settings = Settings::menu);

    // Every state comes here; a style sheet re-polishes the button, so only a new
    // action changes it.
    void showAction(SecondAction action);
    void retranslate();

    [[nodiscard]] QPushButton* initializationButton() const { return _initialization; }
    [[nodiscard]] QPushButton* secondButton() const { return _second; }
    // Null unless the settings are one menu.
    [[nodiscard]] QPushButton* settingButton() const { return _setting; }
    // Null unless the settings are a button each.
    [[nodiscard]] QPushButton* lightButton() const { return _light; }
    [[nodiscard]] QPushButton* cameraButton() const { return _camera; }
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
    QPushButton* _setting = nullptr;
    QPushButton* _light = nullptr;
    QPushButton* _camera = nullptr;
    QPushButton* _add;
};

}  // namespace client
