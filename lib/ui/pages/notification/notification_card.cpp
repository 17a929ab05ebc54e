/*
 * Lays out one inbox message as a card and paints its rounded background. The constructor keeps
 * the row and sets the texts once, in the language then active, so a changed row or language needs
 * a new card. Afterwards setMarking() only switches the button while a request runs. The button's
 * click is passed on as markReadClicked(), and the marking itself is left to the receiver.
 */
#include "ui/pages/notification/notification_card.h"

#include "base/l10n/gen/app_l10n.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr int kDot = 8;
// Part of the card's own height: the layout's bottom margin and paintEvent() both leave it free,
// so the two must agree.
constexpr int kGap = 10;  // between two cards
constexpr int kRadius = 10;

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // QLabel would otherwise detect markup in a message and render it; here it is shown as typed.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPixmap dot(const QColor& color)
{
    QPixmap pixmap(kDot * 2, kDot * 2);
    // 16 device pixels at ratio 2 make a dot 8 wide; the ratio is set before the painter starts,
    // so the drawing is in logical units.
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(0, 0, kDot, kDot));
    return pixmap;
}

}  // namespace

NotificationCard::NotificationCard(NotificationViewData row, bool marking, QWidget* parent)
    : QWidget(parent), _row(std::move(row))
{
    const auto& t = l10n::AppL10n::of();
    setObjectName(QStringLiteral("notificationCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 8 + kGap);
    layout->setSpacing(6);

    auto* title = plainLabel(_row.title, this);
    title->setObjectName(QStringLiteral("notificationTitle"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.15);
    big.setBold(true);
    title->setFont(big);
    layout->addWidget(title);

    auto* detailRow = new QHBoxLayout;
    detailRow->setSpacing(8);
    auto* severity = new QLabel(this);
    severity->setObjectName(QStringLiteral("notificationDot"));
    severity->setPixmap(dot(severityColor(_row)));
    detailRow->addWidget(severity, 0, Qt::AlignVCenter);
    auto* detail = plainLabel(_row.detail, this);
    detail->setObjectName(QStringLiteral("notificationDetail"));
    detailRow->addWidget(detail, 1);
    layout->addLayout(detailRow);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    layout->addWidget(divider);

    auto* bottom = new QHBoxLayout;
    _time = plainLabel(notificationTimeText(_row.time, t), this);
    _time->setObjectName(QStringLiteral("notificationTime"));
    _time->setForegroundRole(QPalette::PlaceholderText);
    bottom->addWidget(_time, 1);
    _button = new QPushButton(_row.unread ? t.inboxGotIt() : t.inboxRead(), this);
    _button->setObjectName(QStringLiteral("notificationMarkRead"));
    _button->setFlat(true);
    bottom->addWidget(_button);
    layout->addLayout(bottom);

    connect(_button, &QPushButton::clicked, this, &NotificationCard::markReadClicked);
    setMarking(marking);
}

QString NotificationCard::timeText() const
{
    return _time->text();
}

void NotificationCard::setMarking(bool marking)
{
    // A row already read stays disabled whatever `marking` says.
    _button->setEnabled(_row.unread && !marking);
}

void NotificationCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::Midlight), 1));
    p.setBrush(palette().color(QPalette::Base));
    // The half-pixel inset puts the 1-wide pen on whole pixels; in a card 124 high the outline
    // ends at 114, leaving kGap below it.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5 - kGap), kRadius, kRadius);
}

}  // namespace client
