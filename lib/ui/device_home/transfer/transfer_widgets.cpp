/*
 * Supplies the controls that the transfer dialogs are assembled from, most of them styled or
 * painted by hand. The setters take a value and redraw, while the decisions stay with the owner:
 * the toggle and the range field merely report clicks and show what they are given. The progress
 * panel likewise displays the numbers it receives and exposes its buttons for others to connect.
 */
#include "ui/device_home/transfer/transfer_widgets.h"

#include "base/l10n/gen/app_l10n.h"
#include "state/target_bloc.h"
#include "ui/theme/theme_applier.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace client {
namespace {

const QColor kGreyText{0x9E, 0x9E, 0x9E};
const QColor kBorder{0xDC, 0xDF, 0xE6};

QColor toneColor(TagTone tone)
{
    switch (tone) {
    case TagTone::success:
        return {0x4C, 0xAF, 0x50};
    case TagTone::warning:
        return {0xFF, 0x98, 0x00};
    case TagTone::danger:
        return {0xF4, 0x43, 0x36};
    case TagTone::neutral:
        // Neutral leaves the switch and takes the grey below, which also serves as the result for
        // a value outside the enum.
        break;
    }
    return {0x75, 0x75, 0x75};
}

QString rgba(const QColor& color, int alpha)
{
    // Alpha counts up to 255 here, so the 24 used for tag backgrounds is a tint of about 9
    // percent.
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

}  // namespace

void showTransferTags(QVBoxLayout* box, const QList<TransferTag>& tags)
{
    // Taking an item out of a layout deletes neither the item nor its widget, so both are deleted
    // here. The later items move up, which is why index 0 is taken until the layout returns null.
    while (QLayoutItem* item = box->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const TransferTag& tag : tags)
        box->addWidget(makeStatusTag(tag.text, tag.tone, box->parentWidget()));
}

QStringList transferTagTexts(const QVBoxLayout* box)
{
    QStringList texts;
    // Items that hold no label, such as spacers, are skipped.
    for (int i = 0; i < box->count(); ++i)
        if (const auto* label = qobject_cast<const QLabel*>(box->itemAt(i)->widget()))
            texts << label->text();
    return texts;
}

qreal transferDialogWidth(const QWidget* anchor)
{
    const QWidget* window = anchor ? anchor->window() : nullptr;
    // A window 360 wide gives 360 and one 1200 wide gives 450; without an anchor the result is 450
    // as well.
    return std::min<qreal>(window ? window->width() : 450, 450);
}

QStringList transferTargetIds(const TargetBloc& targets)
{
    QStringList ids;
    for (const auto& target : targets.state().targets)
        ids << target->targetId;
    return ids;
}

QLabel* makeStatusTag(const QString& text, TagTone tone, QWidget* parent)
{
    auto* tag = new QLabel(text, parent);
    // Keeps the label from reading markup in the text, so angle brackets appear as typed.
    tag->setTextFormat(Qt::PlainText);
    tag->setWordWrap(true);
    const QColor color = toneColor(tone);
    tag->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3;"
                                      " border-radius: 6px; padding: 6px 10px; }")
                           .arg(color.name(), rgba(color, 24), rgba(color, 110)));
    return tag;
}

// The original text is kept in its own field because the button's text has doubled ampersands; an
// owner that looks a tag up by id needs the unchanged one.
SelectableTag::SelectableTag(const QString& text, bool selected, QWidget* parent) : QPushButton(parent), _label(text)
{
    // An ampersand in an id is text, not a shortcut mark.
    setText(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    setCheckable(true);
    setChecked(selected);
    setCursor(Qt::PointingHandCursor);
    // Covers changes made by the user; setSelected silences this signal and restyles by itself.
    connect(this, &QPushButton::toggled, this, [this] { _restyle(); });
    _restyle();
}

void SelectableTag::setSelected(bool selected)
{
    // With signals blocked, an owner can refresh its tags without setting off handlers for
    // toggling. The handler that restyles is silenced too, hence the direct call below.
    const QSignalBlocker quiet(this);
    setChecked(selected);
    _restyle();
}

void SelectableTag::_restyle()
{
    const QColor brand = app::activeTheme().primary;
    // The look is baked into the style sheet, so it has to be set anew on each change of state.
    // The marker %1 occurs twice in the checked style, and one argument fills both places.
    setStyleSheet(isChecked() ? QStringLiteral("QPushButton { color: white; background: %1; border: 1px solid %1;"
                                               " border-radius: 14px; padding: 4px 12px; }")
                                    .arg(brand.name())
                              : QStringLiteral("QPushButton { color: palette(text); background: palette(base); border: 1px solid %1;"
                                               " border-radius: 14px; padding: 4px 12px; }")
                                    .arg(kBorder.name()));
}

AllToggle::AllToggle(QWidget* parent) : QAbstractButton(parent)
{
    setText(l10n::AppL10n::of().transferAll());
    setCursor(Qt::PointingHandCursor);
}

void AllToggle::setState(TargetSelection::AllState state)
{
    _state = state;
    update();
}

QSize AllToggle::sizeHint() const
{
    // The 28 is the x position where paintEvent starts the text, so the two must change together.
    // A text 20 wide asks for 28 + 20 + 8 = 56.
    return {28 + fontMetrics().horizontalAdvance(text()) + 8, std::max(28, fontMetrics().height() + 8)};
}

void AllToggle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor brand = app::activeTheme().primary;
    // The box is centred vertically: at a height of 28 it covers x 4 to 22 and y 5 to 23, leaving
    // 6 before the text.
    const QRectF box(4, (height() - 18) / 2.0, 18, 18);
    if (_state == TargetSelection::AllState::none) {
        p.setPen(QPen(kGreyText, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 3, 3);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(brand);
        p.drawRoundedRect(box, 3, 3);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (_state == TargetSelection::AllState::all) {
            // In that box of 28 height the tick runs from (8, 14) down to (11.5, 18) and up to
            // (18, 10).
            QPainterPath tick;
            tick.moveTo(box.left() + 4, box.center().y());
            tick.lineTo(box.left() + 7.5, box.bottom() - 5);
            tick.lineTo(box.right() - 4, box.top() + 5);
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        } else {
            // A partial selection gets a level stroke through the middle of the filled box.
            p.drawLine(QPointF(box.left() + 4, box.center().y()), QPointF(box.right() - 4, box.center().y()));
        }
    }
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRectF(28, 0, width() - 28, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

RangeField::RangeField(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(40);
}

void RangeField::setRange(const std::optional<DayRange>& range)
{
    _range = range;
    update();
}

QString RangeField::shownText() const
{
    // Also the source of the painted text, so a caller reading it gets the full wording even where
    // the field shortens it.
    return _range ? dayRangeText(*_range) : l10n::AppL10n::of().transferPickRange();
}

QSize RangeField::sizeHint() const
{
    return {260, 40};
}

void RangeField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the one-pixel outline on whole pixels and keeps it from being cut
    // off at the widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(hasFocus() ? app::activeTheme().primary : kBorder, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(frame, 6, 6);

    // Calendar mark: a frame with two rings on top and a rule.
    const QColor ink{0x75, 0x75, 0x75};
    p.setPen(QPen(ink, 1.4));
    p.setBrush(Qt::NoBrush);
    // At a height of 40 the mark covers x 10 to 24 and y 13 to 26, with the rings starting 2
    // above; the text begins clear of it at 32.
    const QRectF cal(10, height() / 2.0 - 7, 14, 13);
    p.drawRoundedRect(cal, 2, 2);
    p.drawLine(QPointF(cal.left(), cal.top() + 4), QPointF(cal.right(), cal.top() + 4));
    p.drawLine(QPointF(cal.left() + 4, cal.top() - 2), QPointF(cal.left() + 4, cal.top() + 1));
    p.drawLine(QPointF(cal.right() - 4, cal.top() - 2), QPointF(cal.right() - 4, cal.top() + 1));

    // Chevron down at the right end.
    const qreal cx = width() - 18;
    const qreal cy = height() / 2.0;
    p.drawLine(QPointF(cx - 5, cy - 2.5), QPointF(cx, cy + 2.5));
    p.drawLine(QPointF(cx, cy + 2.5), QPointF(cx + 5, cy - 2.5));

    const QRectF textArea(32, 0, width() - 32 - 32, height());
    p.setPen(_range ? palette().color(QPalette::WindowText) : QColor(0xBD, 0xBD, 0xBD));
    p.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(shownText(), Qt::ElideRight, static_cast<int>(textArea.width())));
}

TransferProgressPanel::TransferProgressPanel(const QString& stopText, const QString& backgroundText, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(12);
    _text = new QLabel(this);
    _text->setTextFormat(Qt::PlainText);
    _text->setWordWrap(true);
    layout->addWidget(_text);

    auto* barRow = new QHBoxLayout;
    _bar = new QProgressBar(this);
    // The bar counts hundredths of a percent, the same resolution as the two decimals in the
    // label.
    _bar->setRange(0, 10000);
    _bar->setTextVisible(false);
    _bar->setFixedHeight(8);
    _percent = new QLabel(this);
    _percent->setTextFormat(Qt::PlainText);
    // Room for the widest normal text is reserved, so the bar keeps its length while the digits
    // grow from 0.00% to 100.00%.
    _percent->setMinimumWidth(_percent->fontMetrics().horizontalAdvance(QStringLiteral("100.00%")) + 4);
    _percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    barRow->addWidget(_bar, 1);
    barRow->addWidget(_percent);
    layout->addLayout(barRow);

    auto* buttons = new QHBoxLayout;
    _stop = new QPushButton(stopText, this);
    _background = new QPushButton(backgroundText, this);
    _background->setDefault(true);
    for (auto* button : {_stop, _background}) {
        button->setMinimumHeight(38);
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button, 1);
    }
    layout->addLayout(buttons);
}

void TransferProgressPanel::setProgress(const QString& text, double percent)
{
    _text->setText(text);
    // QProgressBar ignores a value outside its range and would stay at the old one, so the bar's
    // value is clamped first. The label shows the percentage as given.
    const double shown = std::clamp(percent, 0.0, 100.0);
    // Adding 0.5 rounds to the nearest step: 37.5 becomes 3750, and 12.346 becomes 1235.
    _bar->setValue(static_cast<int>(shown * 100.0 + 0.5));
    _percent->setText(percentText(percent));
}

}  // namespace client
