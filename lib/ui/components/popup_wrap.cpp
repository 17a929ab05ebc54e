/*
 * Builds a titled panel with a scrolling body and an optional button row, and places it in a modal
 * overlay. The overlay gets its rectangle from the function in showPopup: the requested width is
 * cut to the window, contentHeight tells how tall the panel wants to be at that width, and
 * popupGeometry limits and centres the result above the keyboard. Code in the body passes a widget
 * of its own to closePopup or setConfirmEnabled, so it needs no pointer to the pop-up.
 */
#include "ui/components/popup_wrap.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/components/glyph_icon.h"
#include "ui/theme/divider.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace client {
namespace {

constexpr qreal kMinHeightLimit = 120;
constexpr qreal kWindowHeightShare = 0.88;
constexpr qreal kWindowWidthShare = 0.9;
constexpr qreal kKeyboardGap = 24;
constexpr qreal kDividerThickness = 0.5;

qreal keyboardHeight()
{
    const QInputMethod* input = QGuiApplication::inputMethod();
    return input && input->isVisible() ? input->keyboardRectangle().height() : 0;
}

}  // namespace

PopupBounds popupBounds(QSizeF window, qreal keyboard, qreal requestedWidth)
{
    // The floor comes last and so wins over both limits. A window 800 high with a keyboard of 300
    // gives min(704, 476) = 476; one 400 high with the same keyboard gives min(352, 76) = 76,
    // raised to 120.
    const qreal maxHeight =
        std::max(kMinHeightLimit, std::min(kWindowHeightShare * window.height(), window.height() - keyboard - kKeyboardGap));
    return {std::min(requestedWidth, kWindowWidthShare * window.width()), maxHeight};
}

QRectF popupGeometry(QSizeF window, qreal keyboard, qreal requestedWidth, qreal contentHeight)
{
    const PopupBounds bounds = popupBounds(window, keyboard, requestedWidth);
    // In a 1000 by 800 window without a keyboard, a panel asking for 450 by 300 lands at x 275 and
    // y 250; a keyboard of 300 lifts it to y 100.
    const qreal height = std::min(contentHeight, bounds.maxHeight);
    // Lifted by the keyboard: centred in the part of the window above it.
    return {(window.width() - bounds.width) / 2, (window.height() - keyboard - height) / 2, bounds.width, height};
}

PopupWrap::PopupWrap(const QString& title, QWidget* child, qreal width, std::function<void()> onConfirm,
                     QWidget* parent)
    : QFrame(parent), _width(width), _onConfirm(std::move(onConfirm)), _child(child)
{
    setObjectName(QStringLiteral("popupWrap"));
    // By type, not by name: openers name their pop-ups.
    setStyleSheet(QStringLiteral("client--PopupWrap { background: palette(base); border-radius: 8px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    _title = new QLabel(title, this);
    _title->setObjectName(QStringLiteral("popupTitle"));
    _title->setTextFormat(Qt::PlainText);
    _title->setFixedHeight(kTitleRowHeight);
    // The right margin is the icon plus its inset on both sides, 24 + 16 = 40, so a long title
    // ends before the close icon that lies over this label.
    _title->setContentsMargins(16, 0, kCloseIconSize + 2 * kCloseIconInset, 0);
    _title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont titleFont = _title->font();
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::DemiBold);
    _title->setFont(titleFont);
    layout->addWidget(_title);
    layout->addWidget(new app::Divider(this, kDividerThickness));

    _body = new QScrollArea(this);
    _body->setObjectName(QStringLiteral("popupBody"));
    _body->setFrameShape(QFrame::NoFrame);
    _body->setWidgetResizable(true);
    _body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _body->setStyleSheet(QStringLiteral("QScrollArea#popupBody, QScrollArea#popupBody > QWidget > QWidget "
                                        "{ background: transparent; }"));
    _body->setWidget(child);
    layout->addWidget(_body, 1);
    // The scroll area hides the child's growth from the overlay (a message shown after
    // opening would push the buttons out): it is passed up as the panel's own.
    if (child)
        child->installEventFilter(this);

    // Without an action the row and both button pointers stay null, and contentHeight,
    // _retranslate and setConfirmEnabled test for that.
    if (_onConfirm) {
        _buttonRow = new QWidget(this);
        auto* row = new QHBoxLayout(_buttonRow);
        row->setContentsMargins(16, 12, 16, 16);
        row->setSpacing(16);
        row->addStretch(1);
        _cancel = new QPushButton(_buttonRow);
        _cancel->setObjectName(QStringLiteral("popupCancel"));
        _cancel->setProperty("kind", QStringLiteral("light"));
        _confirm = new QPushButton(_buttonRow);
        _confirm->setObjectName(QStringLiteral("popupConfirm"));
        _confirm->setProperty("kind", QStringLiteral("primary"));
        for (QPushButton* b : {_cancel, _confirm}) {
            b->setMinimumSize(96, 36);
            b->setCursor(Qt::PointingHandCursor);
            row->addWidget(b);
        }
        row->addStretch(1);
        layout->addWidget(_buttonRow);
        connect(_cancel, &QPushButton::clicked, this, [this] { closePopup(this); });
        connect(_confirm, &QPushButton::clicked, this, [this] { _onConfirm(); });
    }

    _close = new QToolButton(this);
    _close->setObjectName(QStringLiteral("popupClose"));
    _close->setAutoRaise(true);
    _close->setFixedSize(kCloseIconSize, kCloseIconSize);
    _close->setIconSize(QSize(kCloseIconSize, kCloseIconSize));
    _close->setIcon(glyphIcon(Glyph::close, kCloseIconSize, palette().color(QPalette::WindowText)));
    _close->setCursor(Qt::PointingHandCursor);
    // The topmost pop-up of the window, as a route pop would.
    connect(_close, &QToolButton::clicked, this, [this] {
        if (ModalOverlay* top = ModalOverlay::topmost(this))
            top->close();
    });
    _retranslate();
}

bool PopupWrap::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _child && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QFrame::eventFilter(watched, event);
}

qreal PopupWrap::contentHeight(qreal width) const
{
    const int w = static_cast<int>(width);
    // Starts with the title row and one pixel for the divider below it. A child hint of 200
    // without buttons gives 62 + 1 + 200 = 263.
    qreal height = kTitleRowHeight + 1;
    // -1 marks a child whose height does not depend on its width, or no child at all; the size
    // hint or 0 then takes its place.
    const int childHeight = _child && _child->hasHeightForWidth() ? _child->heightForWidth(w) : -1;
    // A body's own minimum counts: a calendar's hint is smaller than the month it shows.
    const int hint = childHeight >= 0 ? childHeight : (_child ? _child->sizeHint().height() : 0);
    height += std::max(hint, _child ? _child->minimumHeight() : 0);
    if (_buttonRow)
        height += _buttonRow->sizeHint().height();
    return height;
}

void PopupWrap::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    // The icon is drawn in a fixed colour taken from the palette, so a new palette needs a new
    // icon.
    if (event->type() == QEvent::PaletteChange)
        _close->setIcon(glyphIcon(Glyph::close, kCloseIconSize, palette().color(QPalette::WindowText)));
    QFrame::changeEvent(event);
}

void PopupWrap::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The close icon is in no layout, so each resize puts it back in the top right corner: at a
    // width of 450 its x is 450 - 8 - 24 = 418. Raised, it stays above the title label.
    _close->move(width() - kCloseIconInset - kCloseIconSize, kCloseIconInset);
    _close->raise();
}

void PopupWrap::_retranslate()
{
    if (!_cancel)
        return;
    const l10n::AppL10n& t = l10n::AppL10n::of();
    _cancel->setText(t.cancel());
    _confirm->setText(t.confirm());
}

ModalOverlay* showPopup(QWidget* anchor, PopupWrap* popup, bool closeOnBackdrop)
{
    // The width is settled first because the height of wrapped content depends on it. The cast
    // relies on the overlay handing back the widget it was opened with.
    auto place = [](const QSize& area, QWidget* content) {
        auto* wrap = static_cast<PopupWrap*>(content);
        const qreal width = popupBounds(QSizeF(area), keyboardHeight(), wrap->requestedWidth()).width;
        return popupGeometry(QSizeF(area), keyboardHeight(), wrap->requestedWidth(), wrap->contentHeight(width))
            .toAlignedRect();
    };
    ModalOverlay* overlay = ModalOverlay::open(anchor, popup, place, closeOnBackdrop);
    if (overlay) {
        // With the overlay as receiver, the connection ends when the overlay is destroyed.
        QObject::connect(QGuiApplication::inputMethod(), &QInputMethod::keyboardRectangleChanged, overlay,
                         &ModalOverlay::relayout);
    }
    return overlay;
}

bool closePopup(const QWidget* inside)
{
    ModalOverlay* overlay = ModalOverlay::holding(inside);
    if (!overlay)
        return false;
    overlay->close();
    return true;
}

void setConfirmEnabled(const QWidget* panel, bool enabled)
{
    // Starts at the parent, so a PopupWrap passed in itself is not matched; the nearest one above
    // decides, even when it has no Confirm button.
    for (QWidget* w = panel->parentWidget(); w; w = w->parentWidget()) {
        if (auto* wrap = qobject_cast<PopupWrap*>(w)) {
            if (wrap->confirmButton())
                wrap->confirmButton()->setEnabled(enabled);
            return;
        }
    }
}

}  // namespace client
