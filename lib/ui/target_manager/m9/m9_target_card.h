#pragma once

// One target of the M9 Targets tab: the role tags and the id, the info tags, its
// cruise line, when it was last initialised and the three actions. A tap beside the
// buttons selects it. The card shows a copy of the target and keeps no state: the
// tab builds it again when the target or the selection changes.

#include "model/target.h"

#include <QFrame>
#include <QStringList>

#include <functional>

class QLabel;
class QPushButton;

namespace client {

class M9TargetCard final : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const Target&)> onTap;
        std::function<void(const Target&)> onReferencePoint;
        std::function<void(const Target&)> onSetting;
        std::function<void(const Target&)> onDelete;
    };

    M9TargetCard(Target target, bool selected, qint64 nowMs, Actions actions, QWidget* parent = nullptr);

    [[nodiscard]] const Target& target() const { return _target; }
    [[nodiscard]] bool selected() const { return _selected; }
    [[nodiscard]] QString idText() const;
    // The header's role tags, then the info tags, as shown.
    [[nodiscard]] const QStringList& tags() const { return _tags; }
    // "Path: 2", "Transfer point: 3->5"; empty without a path.
    [[nodiscard]] const QStringList& cruiseLine() const { return _cruise; }
    // Empty when the target was never initialised.
    [[nodiscard]] QString initializationText() const;
    [[nodiscard]] QLabel* badge() const { return _badge; }
    [[nodiscard]] QPushButton* referenceButton() const { return _reference; }
    [[nodiscard]] QPushButton* settingButton() const { return _setting; }
    [[nodiscard]] QPushButton* deleteButton() const { return _delete; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Target _target;
    bool _selected;
    Actions _actions;
    QStringList _tags;
    QStringList _cruise;
    QLabel* _id;
    QLabel* _init = nullptr;
    QLabel* _badge = nullptr;
    QPushButton* _reference;
    QPushButton* _setting;
    QPushButton* _delete;
};

}  // namespace client
