/*
 * Lays out one work order as a card and fills it once, in the constructor; nothing is redrawn
 * later, so a changed order needs a new card. The delete button, the type tag and the description
 * are created only when they have something to show, and the text getters answer for a missing one
 * with an empty string. Neither tapped() nor deleteClicked() carries the order, so a listener
 * takes it from view().
 */
#include "ui/pages/workorder/workorder_card.h"

#include "base/l10n/gen/app_l10n.h"
#include "model/workorder_vocabulary.h"
#include "ui/components/flow_layout.h"
#include "ui/components/glyph_icon.h"
#include "ui/pages/workorder/workorder_views.h"
#include "view_models/workorder/workorder_list_query.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {
namespace {

const QColor kError(0xF5, 0x3F, 0x3F);

// The themes differ only in text and background colour; the rounded shape and the padding are
// appended after the switch, the same for all.
QLabel* tag(const QString& text, WorkorderTagTheme theme, QWidget* parent)
{
    QString colours;
    switch (theme) {
    case WorkorderTagTheme::primary:
        colours = QStringLiteral("color: #165DFF; background: #E8F3FF;");
        break;
    case WorkorderTagTheme::warning:
        colours = QStringLiteral("color: #D25F00; background: #FFF7E8;");
        break;
    case WorkorderTagTheme::success:
        colours = QStringLiteral("color: #00A870; background: #E8FFEA;");
        break;
    case WorkorderTagTheme::neutral:
        colours = QStringLiteral("color: #4E5969; background: #F2F3F5;");
        break;
    }
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(colours + QStringLiteral(" border-radius: 4px; padding: 1px 6px;"));
    return label;
}

}  // namespace

WorkorderCard::WorkorderCard(cloud::WorkorderView view, bool deletable, QWidget* parent)
    : QFrame(parent), _view(std::move(view))
{
    const auto& t = l10n::AppL10n::of();
    // Reads from the member, because the `view` parameter has already been moved from.
    const cloud::Workorder& order = _view.workorder;
    workorderCardDecoration(this);
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);

    auto* first = new QHBoxLayout;
    _title = new QLabel(order.title, this);
    _title->setTextFormat(Qt::PlainText);
    QFont semiBold = _title->font();
    semiBold.setWeight(QFont::DemiBold);
    _title->setFont(semiBold);
    // The stretch gives the title the spare width and keeps the status tag and the delete button
    // at the right edge.
    first->addWidget(_title, 1);
    _status = tag(workorderStatusLabel(t, order.status), workorderStatusTheme(order.status), this);
    first->addWidget(_status);
    if (deletable) {
        _delete = new QToolButton(this);
        _delete->setObjectName(QStringLiteral("workorderDelete"));
        _delete->setAutoRaise(true);
        _delete->setIcon(glyphIcon(Glyph::trash, 16, kError));
        _delete->setToolTip(t.deleteAction());
        connect(_delete, &QToolButton::clicked, this, &WorkorderCard::deleteClicked);
        first->addWidget(_delete);
    }
    column->addLayout(first);

    const QString type = order.workorderType.value_or(QString());
    // A missing type and an empty one are treated alike: the card gets no tag line at all.
    if (!type.isEmpty()) {
        auto* line = new QHBoxLayout;
        _type = tag(workorderTypeLabel(t, type), WorkorderTagTheme::neutral, this);
        line->addWidget(_type);
        line->addStretch(1);
        column->addLayout(line);
    }
    if (!order.description.isEmpty()) {
        _description = new QLabel(this);
        _description->setTextFormat(Qt::PlainText);
        _description->setWordWrap(true);
        const QFontMetrics metrics(_description->font());
        // A line spacing of 16 gives a cap of 32 pixels. simplified() below turns line breaks and
        // runs of spaces into single spaces, so blank lines between paragraphs do not use up the
        // two lines.
        _description->setMaximumHeight(metrics.lineSpacing() * 2);
        // Two lines at most; the second ends in an ellipsis when cut.
        _description->setText(metrics.elidedText(order.description.simplified(), Qt::ElideRight, 2 * 560));
        _description->setToolTip(order.description);
        column->addWidget(_description);
    }

    const WorkorderCardFacts facts = workorderCardFacts(t, _view);
    // Creator and assignees are listed in any case, the other two only when present, so positions
    // are not fixed: the creation time is at index 3 with collaborators and at index 2 without.
    _facts << t.workorderCreatedBy() + QLatin1Char(' ') + facts.createdBy
           << t.workorderAssignees() + QLatin1Char(' ') + facts.assignees;
    if (!facts.collaborators.isEmpty())
        _facts << t.workorderCollaborators() + QLatin1Char(' ') + facts.collaborators;
    if (facts.created)
        _facts << t.workorderCreatedAt() + QLatin1Char(' ') + *facts.created;
    auto* factsLine = new QWidget(this);
    auto* flow = new FlowLayout(factsLine, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString& fact : _facts) {
        auto* label = new QLabel(fact, factsLine);
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(QStringLiteral("color: #86909C; font-size: 12px;"));
        flow->addWidget(label);
    }
    column->addWidget(factsLine);
    // Spare height collects below the facts, so a card with little content keeps it at the top.
    column->addStretch(1);
}

QString WorkorderCard::titleText() const
{
    return _title->text();
}

QString WorkorderCard::statusText() const
{
    return _status->text();
}

QString WorkorderCard::typeText() const
{
    return _type ? _type->text() : QString();
}

QString WorkorderCard::descriptionText() const
{
    return _description ? _description->text() : QString();
}

// A tap is a left button let go inside the card. The release comes to the widget that was pressed
// even when the pointer has since left it, so the position test lets the user drag away to cancel.
// Clicks on the delete button are used up by that button and do not count as taps.
void WorkorderCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    // Runs after the signal, so a slot connected directly to tapped() must not delete the card
    // outright.
    QFrame::mouseReleaseEvent(event);
}

}  // namespace client
