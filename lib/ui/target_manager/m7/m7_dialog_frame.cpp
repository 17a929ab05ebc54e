/*
 * Works out a dialog's size from its window and gives the overlay a function that centres it in
 * whatever area the overlay passes in.
 */
#include "ui/target_manager/m7/m7_dialog_frame.h"

#include "ui/components/modal_overlay.h"

#include <QRectF>

#include <algorithm>

namespace client::m7 {
namespace {

constexpr qreal kWindowShare = 0.95;
constexpr qreal kMaxWidth = 480;
constexpr qreal kMaxHeight = 720;

}  // namespace

// Width and height are capped separately: a 1000 × 700 window gives 480 × 665, as 950 exceeds its
// cap and 665 does not.
QSizeF dialogSize(QSizeF window)
{
    return {std::min(kWindowShare * window.width(), kMaxWidth), std::min(kWindowShare * window.height(), kMaxHeight)};
}

void openDialog(QWidget* anchor, QWidget* dialog, bool closeOnBackdrop)
{
    ModalOverlay::open(
        anchor, dialog,
        [](const QSize& area, QWidget*) {
            const QSizeF size = dialogSize(QSizeF(area));
            return QRectF(QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size)
                .toRect();
        },
        closeOnBackdrop);
}

}  // namespace client::m7
