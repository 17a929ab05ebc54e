/*
 * Holds one canvas in a band of fixed height that can grow over the screen's column. Swapping the
 * canvas, switching full screen and resizing all end in _fit, which passes on the current size and
 * mode.
 */
#include "ui/target_manager/widgets/target_picture_section.h"

#include "ui/components/roi_selector/multi_camera_roi_selector.h"
#include "ui/target_manager/widgets/full_screen_toggle.h"

#include <QVBoxLayout>

namespace client {

TargetPictureSection::TargetPictureSection(QVBoxLayout* column, bool withToggle, QWidget* parent)
    : QWidget(parent), _column(column)
{
    setFixedHeight(kHeight);
    _inside = new QVBoxLayout(this);
    _inside->setContentsMargins(0, 0, 0, 0);
    if (withToggle)
        _toggle = new FullScreenToggle(this);
    column->addWidget(this);
}

void TargetPictureSection::setCanvas(MultiCameraROISelector* canvas)
{
    // The new canvas must be neither null nor the one already held, which is deleted here.
    delete _canvas;
    _canvas = canvas;
    canvas->setParent(this);
    _inside->addWidget(canvas);
    // Changing the parent hides a widget, so it has to be shown again.
    canvas->show();
    _fit();
}

void TargetPictureSection::setFullScreen(bool on, const QList<QWidget*>& others)
{
    _fullScreen = on;
    for (QWidget* other : others)
        other->setVisible(!on);
    if (on) {
        // A fixed height sets both limits, so both are lifted before the stretch can work.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        _column->setStretchFactor(this, 1);
    } else {
        _column->setStretchFactor(this, 0);
        setFixedHeight(kHeight);
    }
    // Lays the column out now, so that _fit reads the new size.
    _column->activate();
    _fit();
}

void TargetPictureSection::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _fit();
}

void TargetPictureSection::_fit()
{
    if (_canvas)
        _canvas->setPreferredSize(width(), height());
    if (_toggle)
        _toggle->present(_fullScreen);
}

}  // namespace client
