/*
 * Supplies the shared widgets of the work-order screens and the two dialogs-based flows behind
 * them. Code sheets are filled from the vocabulary functions and close with the tapped row's code,
 * which codeOf() reads back. The type cell opens such a sheet, awaits its result and reports a
 * real change; attachment picking awaits the file dialog, checks the file and then reads it. Both
 * flows hold a LifeGuard, because their widget can be destroyed while a dialog is open.
 */
#include "ui/pages/workorder/workorder_views.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "model/workorder_vocabulary.h"
#include "ui/components/centred_column.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/toast.h"
#include "ui/theme/divider.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace client {

namespace {

// The link glyph doubles as the fallback for a value outside the listed ones. Without a default
// label the compiler can point out an enumerator that is not handled here.
Glyph glyphOf(WorkorderEntityIcon icon)
{
    switch (icon) {
    case WorkorderEntityIcon::user:
        return Glyph::person;
    case WorkorderEntityIcon::folder:
        return Glyph::folder;
    case WorkorderEntityIcon::location:
        return Glyph::location;
    case WorkorderEntityIcon::device:
        return Glyph::devices;
    case WorkorderEntityIcon::alarm:
        return Glyph::alarm;
    case WorkorderEntityIcon::link:
        break;
    }
    return Glyph::link;
}

QColor brandOf(const QWidget* widget) { return widget->palette().color(QPalette::Highlight); }

// Paints the card under the frame's own drawing. A style sheet would do it too, but
// would also style every widget inside the card through the sheet, which costs a long
// card dearly.
class CardBackground final : public QObject {
public:
    using QObject::QObject;

protected:
    // A filter sees the paint event before the frame does, so this fill ends up beneath the
    // frame's own drawing. Returning false lets the event travel on; true would suppress that
    // drawing.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* frame = static_cast<QWidget*>(watched);
            QPainter p(frame);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(0xe5, 0xe6, 0xeb), 1));
            p.setBrush(Qt::white);
            // Half a pixel of inset centres the one-pixel pen inside the outermost pixels: a 100
            // by 40 frame is outlined from 0.5 to 99.5 and from 0.5 to 39.5, so no part of the
            // border is clipped.
            p.drawRoundedRect(QRectF(frame->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        }
        return false;
    }
};

}  // namespace

QPixmap workorderEntityPixmap(const QString& entityType, int side, const QColor& ink)
{
    return glyphPixmap(glyphOf(workorderEntityIcon(entityType)), side, ink);
}

void workorderCardDecoration(QFrame* frame)
{
    // A name the caller has already set is kept.
    if (frame->objectName().isEmpty())
        frame->setObjectName(QStringLiteral("workorderCard"));
    // The frame owns the filter, which goes away with it. Call this once per frame, as a second
    // call would add another filter and paint the card twice.
    frame->installEventFilter(new CardBackground(frame));
}

QWidget* workorderScrolledColumn(QWidget* page, QBoxLayout* outer, int maxWidth)
{
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    auto* canvas = new QWidget(scroll);
    QVBoxLayout* column = addCentredColumn(new QHBoxLayout(canvas), canvas, maxWidth, 12);
    column->setContentsMargins(16, 12, 16, 16);
    scroll->setWidget(canvas);
    // Returns the widget that carries the column, not the canvas, whose layout only does the
    // centring.
    return column->parentWidget();
}

WorkorderCodeSheet::WorkorderCodeSheet(const QString& title, const QList<Row>& rows, const QString& checked,
                                       bool arrows, QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(0);
    auto* heading = new QLabel(title, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    column->addSpacing(8);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // Recorded in the same pass that builds the buttons, so codes() matches the order on
        // screen.
        _codes.append(row.code);
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("row_") + row.code);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(48);
        // The button has no text of its own; icon, label and marks are laid out inside it. Plain
        // labels pass mouse presses on to their parent, so a tap on the text still clicks the
        // button.
        auto* line = new QHBoxLayout(button);
        line->setContentsMargins(8, 0, 8, 0);
        if (row.icon) {
            auto* icon = new QLabel(button);
            icon->setPixmap(*row.icon);
            line->addWidget(icon);
        }
        auto* label = new QLabel(row.label, button);
        label->setTextFormat(Qt::PlainText);
        line->addWidget(label, 1);
        if (row.code == checked)
            line->addWidget(glyphLabel(Glyph::check, 18, brandOf(this), button));
        if (arrows)
            line->addWidget(glyphLabel(Glyph::chevronRight, 18, palette().color(QPalette::PlaceholderText), button));
        // Captures the code by value because `row` points into the caller's list, which need not
        // exist at the time of the tap.
        connect(button, &QPushButton::clicked, this, [this, code = row.code] { choose(code); });
        column->addWidget(button);
        if (i + 1 < rows.size())
            column->addWidget(new app::Divider(this));
    }
}

void WorkorderCodeSheet::choose(const QString& code) { closeSheet(this, QVariant(code)); }

std::optional<QString> WorkorderCodeSheet::codeOf(const QVariant& closedWith)
{
    // Tells a choice from a dismissal by the type of the value, so choose() has to keep closing
    // with a string.
    if (closedWith.typeId() != QMetaType::QString)
        return std::nullopt;
    return closedWith.toString();
}

// Built without a parent, so the opener has to give it an owner.
WorkorderCodeSheet* workorderTypeSheet(const QString& current)
{
    const auto& t = l10n::AppL10n::of();
    QList<WorkorderCodeSheet::Row> rows;
    for (const QString& code : workorderTypeCodes())
        rows.append({code, workorderTypeLabel(t, code), std::nullopt});
    return new WorkorderCodeSheet(t.workorderTypeTitle(), rows, current, false);
}

WorkorderCodeSheet* WorkorderEntityTypeSelectorSheet::create()
{
    const auto& t = l10n::AppL10n::of();
    QList<WorkorderCodeSheet::Row> rows;
    for (const QString& code : workorderSelectableEntityTypes())
        rows.append({code, workorderEntityTypeLabel(t, code), workorderEntityPixmap(code, 20, QColor(0x4E5969))});
    return new WorkorderCodeSheet(t.workorderSelectEntityType(), rows, QString(), true);
}

WorkorderTypeCell::WorkorderTypeCell(QString value, QWidget* parent) : QFrame(parent), _value(std::move(value))
{
    const auto& t = l10n::AppL10n::of();
    setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 8, 0, 8);
    auto* caption = new QLabel(t.workorderTypeTitle(), this);
    caption->setFixedWidth(76);
    line->addWidget(caption);
    _label = new QLabel(this);
    _label->setTextFormat(Qt::PlainText);
    // Ignoring the label's width hint keeps a long text from widening the cell or pushing the
    // arrow out; the stretch factor gives it the room left over.
    _label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(_label, 1);
    line->addWidget(glyphLabel(Glyph::chevronRight, 18, palette().color(QPalette::PlaceholderText), this));
    // Fills the label, so it has to come after _label is created.
    setValue(_value);
}

// Emits nothing: changed() is reserved for a choice the user makes through choose().
void WorkorderTypeCell::setValue(const QString& value)
{
    _value = value;
    const QString text = workorderTypeLabel(l10n::AppL10n::of(), value);
    // Before the first layout pass the label's width says little, hence the floor of 200: a width
    // of 100 elides at 200, one of 320 at 320. The tooltip keeps the full text.
    _label->setText(_label->fontMetrics().elidedText(text, Qt::ElideRight, std::max(_label->width(), 200)));
    _label->setToolTip(text);
}

// Derived from the value and not from the label, whose text may be elided.
QString WorkorderTypeCell::shownText() const { return workorderTypeLabel(l10n::AppL10n::of(), _value); }

QCoro::Task<> WorkorderTypeCell::choose()
{
    const LifeGuard guard(this);
    const QVariant closed = co_await dialogsFor(this).openSheet(this, workorderTypeSheet(_value), kSheetHeightCap);
    // The cell may have been destroyed while the sheet was open, so this check precedes any use of
    // its members.
    if (!guard)
        co_return;
    const std::optional<QString> code = WorkorderCodeSheet::codeOf(closed);
    if (!code || *code == _value)
        co_return;
    // The value is set before the signal, so a slot that calls value() already gets the new code.
    setValue(*code);
    Q_EMIT changed(*code);
}

void WorkorderTypeCell::mouseReleaseEvent(QMouseEvent* event)
{
    // Dragging off the cell before letting go cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        launch(choose(), QStringLiteral("work-order type"));
    QFrame::mouseReleaseEvent(event);
}

// The coroutine keeps a reference to the clock across its suspensions, so the clock must live
// until it ends.
QCoro::Task<std::optional<WorkorderAttachmentDraft>> pickWorkorderAttachment(QWidget* view, Clock& clock)
{
    const LifeGuard guard(view);
    const auto& t = l10n::AppL10n::of();
    FileRequest request;
    request.title = t.workorderAttachment();
    const std::optional<PickedFile> picked = co_await dialogsFor(view).pickOpenFile(view, request);
    if (!picked)
        co_return std::nullopt;
    // The guard is tested first, as isVisible() must not be called on a destroyed view. The
    // outcome for the caller is the same whether or not the toast appears.
    const auto warn = [&](const QString& text) {
        if (guard && view->isVisible())
            showToast(view, text, clock, ToastKind::warning);
    };
    // Rejects a file from what the picker reported, before its content is read. A file without a
    // path ends silently, unlike the other two refusals.
    switch (checkWorkorderAttachment(*picked)) {
    case AttachmentCheck::unsupportedType:
        warn(t.workorderAttachmentTypeRefused());
        co_return std::nullopt;
    case AttachmentCheck::tooLarge:
        warn(t.workorderAttachmentTooLarge());
        co_return std::nullopt;
    case AttachmentCheck::noPath:
        co_return std::nullopt;
    case AttachmentCheck::accepted:
        break;
    }
    // Reading can still find the file too large after the check above passed. Other exceptions are
    // not caught and reach the awaiting caller.
    try {
        WorkorderAttachmentDraft draft = co_await readWorkorderAttachment(*picked);
        co_return draft;
    } catch (const AttachmentTooLarge&) {
        warn(t.workorderAttachmentTooLarge());
    }
    co_return std::nullopt;
}

}  // namespace client
