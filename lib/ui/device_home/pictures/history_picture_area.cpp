/*
 * Paints the current picture of a HistoryImageModel into a strip of fixed height and puts a label
 * in its place when the model has none. A change of picture goes through _refresh, which switches
 * the label and repaints; changes of selection or sources only repaint. Each paint reads the model
 * afresh, so no drawing data is kept here. The model is held by QPointer, so the paint code treats
 * a destroyed model like one without a picture.
 */
#include "ui/device_home/pictures/history_picture_area.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/device_home/pictures/history_image_model.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace client {

HistoryPictureArea::HistoryPictureArea(HistoryImageModel& model, QWidget* parent) : QWidget(parent), _model(&model)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _empty = new QLabel(this);
    _empty->setTextFormat(Qt::PlainText);
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setAutoFillBackground(true);
    _empty->setStyleSheet(QStringLiteral("QLabel { background: rgb(238, 238, 238); color: grey; }"));
    layout->addWidget(_empty);
    connect(&model, &HistoryImageModel::pictureChanged, this, &HistoryPictureArea::_refresh);
    connect(&model, &HistoryImageModel::selectionChanged, this, qOverload<>(&QWidget::update));
    connect(&model, &HistoryImageModel::sourcesChanged, this, qOverload<>(&QWidget::update));
    _empty->setText(l10n::AppL10n::of().historyNoImages());
    // No signal has arrived yet, so the label's first visibility has to be set by hand.
    _refresh();
}

bool HistoryPictureArea::showsEmptyState() const
{
    // isHidden() reads the widget's own flag, so the answer also holds while the parent window is
    // not shown yet; isVisible() would be false then.
    return !_empty->isHidden();
}

QRectF HistoryPictureArea::fitPicture(QSizeF picture, QSizeF band)
{
    // Also keeps the two divisions below away from a zero height.
    if (picture.isEmpty() || band.isEmpty())
        return {};
    const double ratio = picture.width() / picture.height();
    QSizeF size;
    // A 1600 × 900 picture (ratio 1.78) in a 560 × 280 band (ratio 2) takes the second branch:
    // about 498 × 280, starting 31 pixels from the left.
    if (ratio > band.width() / band.height())
        size = QSizeF(band.width(), band.width() / ratio);
    else
        size = QSizeF(ratio * band.height(), band.height());
    return QRectF(QPointF((band.width() - size.width()) / 2, (band.height() - size.height()) / 2), size);
}

ROIPainter HistoryPictureArea::painter() const
{
    if (!_model || !_model->picture())
        return {};
    const QRectF fit = fitPicture(QSizeF(_model->picture()->size()), QSizeF(size()));
    return ROIPainter(_model->picture(), DisplayRect{0, 0, fit.width(), fit.height()},
                      std::make_shared<const RegionList>(_model->frames()), _model->showTargets(),
                      _model->showTimestamp(), _model->selectedTime());
}

void HistoryPictureArea::paintEvent(QPaintEvent*)
{
    if (!_model || !_model->picture())
        return;
    const QRectF fit = fitPicture(QSizeF(_model->picture()->size()), QSizeF(size()));
    QPainter canvas(this);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    // painter() builds its display rectangle from 0,0, so the origin has to move to the fitted
    // corner first.
    canvas.translate(fit.topLeft());
    painter().paint(canvas, fit.size().toSize());
}

void HistoryPictureArea::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _empty->setText(l10n::AppL10n::of().historyNoImages());
    QWidget::changeEvent(event);
}

void HistoryPictureArea::_refresh()
{
    _empty->setVisible(!_model || !_model->picture());
    update();
}

}  // namespace client
