#pragma once

// The titled centre pop-up of the settings and measurement panels: a title row, a
// scrolling body and, only with a confirm action, a Cancel/Confirm row, in a rounded
// panel with a close icon. Cancel and the close icon close the pop-up; Confirm only
// calls the action, which closes it (closePopup) when it sees fit.
//
//   auto* popup = new PopupWrap(title, body, 450, [body] { if (save()) closePopup(body); });
//   showPopup(this, popup);

#include "ui/components/modal_overlay.h"

#include <QFrame>
#include <QRectF>
#include <QSizeF>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace client {

struct PopupBounds {
    qreal width;
    qreal maxHeight;
};

// The panel's width and height limit in a window of `window` with an on-screen
// keyboard `keyboardHeight` high (0 without one): the width asked for, at most 0.9
// of the window's; the height at most 0.88 of the window's and 24 short of the
// keyboard, yet never limited below 120.
[[nodiscard]] PopupBounds popupBounds(QSizeF window, qreal keyboardHeight, qreal requestedWidth);

// Where a panel whose content wants `contentHeight` goes: as tall as it needs up to
// the limit, centred above the keyboard.
[[nodiscard]] QRectF popupGeometry(QSizeF window, qreal keyboardHeight, qreal requestedWidth, qreal contentHeight);

class PopupWrap final : public QFrame {
    Q_OBJECT
public:
    // The settings panels' width; the body has no margins of its own, each panel
    // sets its content's.
    static constexpr qreal kPanelWidth = 450;
    static constexpr int kTitleRowHeight = 62;
    static constexpr int kCloseIconSize = 24;
    static constexpr int kCloseIconInset = 8;

    // Takes `child`; without `onConfirm` the panel has no button row.
    PopupWrap(const QString& title, QWidget* child, qreal width, std::function<void()> onConfirm = {},
              QWidget* parent = nullptr);

    [[nodiscard]] qreal requestedWidth() const { return _width; }
    [[nodiscard]] QWidget* child() const { return _child; }
    [[nodiscard]] QScrollArea* body() const { return _body; }
    [[nodiscard]] QLabel* titleLabel() const { return _title; }
    [[nodiscard]] QToolButton* closeButton() const { return _close; }
    // Null without a confirm action.
    [[nodiscard]] QPushButton* cancelButton() const { return _cancel; }
    [[nodiscard]] QPushButton* confirmButton() const { return _confirm; }

    // The height the content wants at `width`, the body unscrolled.
    [[nodiscard]] qreal contentHeight(qreal width) const;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _retranslate();

    qreal _width;
    std::function<void()> _onConfirm;
    QLabel* _title;
    QWidget* _child;
    QScrollArea* _body;
    QWidget* _buttonRow = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _confirm = nullptr;
    QToolButton* _close;
};

// Pushes `popup` as a modal pop-up over the window of `anchor`; a click beside it
// closes it only when `closeOnBackdrop`.
ModalOverlay* showPopup(QWidget* anchor, PopupWrap* popup, bool closeOnBackdrop = false);

// Closes the pop-up (or sheet) that holds `inside`; false when none does.
bool closePopup(const QWidget* inside);

// The Confirm button of the pop-up holding `panel`, enabled or not; nothing while the
// panel is in none or its pop-up has no Confirm.
void setConfirmEnabled(const QWidget* panel, bool enabled);

}  // namespace client
