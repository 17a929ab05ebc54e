/*
 * Lays out the operate buttons in a sideways scrolling row beside a fixed add button, and turns
 * wheel and mouse events on that row into scroll bar values. The constructor installs one event
 * filter on the viewport, the container and the buttons in it, so a drag can start on any of them.
 * A drag's state lives from the left press to the release, which decides between a click and a
 * scroll. The action last shown is remembered, both to skip repeated updates and to write its text
 * again after a language change.
 */
#include "ui/target_manager/widgets/target_operate_bar.h"

#include "base/l10n/gen/app_l10n.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cstdlib>

namespace client {
namespace {

const QString kWarning = QStringLiteral("color: #fa8c16;");

QPushButton* barButton(const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

TargetOperateBar::TargetOperateBar(QWidget* parent, Settings settings) : QWidget(parent)
{
    setObjectName(QStringLiteral("targetOperateBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("operateRow"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _scroll->setWidgetResizable(true);
    auto* buttons = new QWidget(_scroll);
    auto* line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    _initialization = barButton(QStringLiteral("operateInitialization"), buttons);
    _second = barButton(QStringLiteral("operateSecond"), buttons);
    line->addWidget(_initialization);
    line->addWidget(_second);
    // Mouse events go first to the widget under the pointer, so each button needs the filter as
    // well; with the container alone, a press on a button would start no drag.
    QList<QWidget*> dragged{buttons, _initialization, _second};
    if (settings == Settings::menu) {
        _setting = barButton(QStringLiteral("operateSetting"), buttons);
        _setting->setFlat(true);
        line->addWidget(_setting);
        dragged << _setting;
    } else {
        _light = barButton(QStringLiteral("operateLight"), buttons);
        _camera = barButton(QStringLiteral("operateCamera"), buttons);
        line->addWidget(_light);
        line->addWidget(_camera);
        dragged << _light << _camera;
    }
    line->addStretch(1);
    _scroll->setWidget(buttons);
    row->addWidget(_scroll, 1);
    _add = barButton(QStringLiteral("operateAdd"), this);
    _add->setFlat(true);
    row->addWidget(_add);
    _scroll->viewport()->installEventFilter(this);
    // A drag on the row or on one of its buttons moves the row.
    for (QWidget* w : dragged)
        w->installEventFilter(this);
    // Has to come after all buttons exist and before the height is taken, because the size hint of
    // the add button depends on its text. The second button stays without text until showAction is
    // called.
    retranslate();
    // The row's margins use 12 of the 16 pixels, 6 above and 6 below.
    setFixedHeight(_add->sizeHint().height() + 16);
}

void TargetOperateBar::retranslate()
{
    const auto& t = l10n::AppL10n::of();
    _initialization->setText(t.m7mInitialization());
    if (_setting)
        _setting->setText(t.m7mSetting());
    // The light and camera buttons are made together, so one check covers both.
    if (_light) {
        _light->setText(t.m9mLight());
        _camera->setText(t.m7mVisionSensorSettings());
    }
    _add->setText(QStringLiteral("+ ") + t.m7mAdd());
    // Clearing the remembered action first gets showAction past its early return; otherwise the
    // second button would keep the old language.
    if (const auto action = _shown) {
        _shown.reset();
        showAction(*action);
    }
}

void TargetOperateBar::showAction(SecondAction action)
{
    // An empty optional equals no action, so the first call goes through.
    if (action == _shown)
        return;
    _shown = action;
    const auto& t = l10n::AppL10n::of();
    switch (action) {
    case SecondAction::stopMeasuring:
        _second->setText(t.m7mStopMeasuring());
        // Removes the warning colour that an earlier action may have left.
        _second->setStyleSheet(QString());
        break;
    case SecondAction::stopTesting:
        _second->setText(t.m7mStopTesting());
        _second->setStyleSheet(kWarning);
        break;
    case SecondAction::calibrationTest:
        _second->setText(t.m7mCalibrationTesting());
        _second->setStyleSheet(kWarning);
        break;
    case SecondAction::batchTest:
        _second->setText(t.m7mTest());
        _second->setStyleSheet(kWarning);
        break;
    }
}

// The row has no vertical bar: an up-down wheel moves it sideways. A press that
// moves past the drag distance drags the row and is no click any more.
bool TargetOperateBar::eventFilter(QObject* watched, QEvent* event)
{
    QScrollBar* bar = _scroll->horizontalScrollBar();
    switch (event->type()) {
    case QEvent::Wheel: {
        // A wheel event that a button ignores travels up through the parents to the viewport and
        // is handled there, once.
        if (watched != _scroll->viewport())
            break;
        const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
        // The axis with the larger movement wins; a tie goes to the vertical one.
        const int steps = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
        // A usual wheel notch is 120, which makes three single steps: with a single step of 20,
        // turning down gives -120 and raises the value by 60. Multiplying before dividing keeps
        // small deltas alive: 8 * 20 / 40 is 4, while 8 / 40 would be 0. The bar limits the result
        // to its range.
        bar->setValue(bar->value() - steps * bar->singleStep() / 40);
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The press is only noted and still reaches the button, so a press without a drag remains
        // a click.
        if (mouse->button() == Qt::LeftButton)
            _drag = Drag{mouse->globalPosition().toPoint(), bar->value(), false};
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!_drag || !(mouse->buttons() & Qt::LeftButton))
            break;
        // Global positions are needed because the buttons move with the row; positions local to
        // them would shift as it scrolls.
        const int dx = mouse->globalPosition().toPoint().x() - _drag->from.x();
        if (!_drag->moving && std::abs(dx) < QApplication::startDragDistance())
            break;
        if (!_drag->moving) {
            _drag->moving = true;
            if (auto* button = qobject_cast<QPushButton*>(watched))
                button->setDown(false);
        }
        // Counted from the start of the drag, not from the last move: a start value of 100 and a
        // pointer 30 to the left give 130.
        bar->setValue(_drag->startValue - dx);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // Read before the reset, which forgets the drag whether or not it moved.
        const bool moved = _drag && _drag->moving;
        _drag.reset();
        if (moved) {
            if (auto* button = qobject_cast<QPushButton*>(watched))
                button->setDown(false);
            // Swallowing the release keeps the button from emitting clicked at the end of a drag.
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace client
