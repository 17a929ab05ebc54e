/*
 * Provides the parts from which a kind of target card assembles itself. The constructor sets the
 * frame and an empty column, and the kind then calls the part builders in its own order, each
 * adding to the column or returning a label to place. Object names all start with the kind, and
 * the same name is used in the style selector, so a sheet reaches its own widget alone. Clicks go
 * out through the action callbacks with the card's copy of the target.
 */
#include "ui/target_manager/widgets/target_card.h"

#include "ui/components/flow_layout.h"
#include "ui/components/glyph_icon.h"
#include "ui/target_manager/widgets/plain_label.h"
#include "view_models/target_card_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr int kBadgeSide = 20;
constexpr int kInfoGap = 6;

}  // namespace

const QString TargetCard::kBrand = QStringLiteral("#1677ff");
const QString TargetCard::kSuccess = QStringLiteral("#389e0d");

TargetCard::TargetCard(const QString& kind, Target target, bool selected, TargetCardActions actions,
                       QWidget* parent)
    : QFrame(parent), _kind(kind), _target(std::move(target)), _selected(selected), _actions(std::move(actions))
{
    const QString name = partName("TargetCard");
    setObjectName(name);
    // The selected border is 2 px in the brand colour instead of 1 px; it is fixed here, since the
    // sheet isn't written again.
    setStyleSheet(QStringLiteral("#%1 { background: palette(base); border-radius: 8px; border: %2; }")
                      .arg(name, _selected ? QStringLiteral("2px solid ") + kBrand
                                           : QStringLiteral("1px solid palette(mid)")));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(12, 10, 12, 10);
    _column->setSpacing(6);
}

QString TargetCard::partName(const char* part) const
{
    return _kind + QLatin1String(part);
}

QLabel* TargetCard::makeId(const QString& text)
{
    _id = plainLabel(text, this);
    _id->setObjectName(partName("CardId"));
    QFont bold = _id->font();
    bold.setBold(true);
    _id->setFont(bold);
    // Ignoring the text's width keeps a long id from widening the card; the label takes what the
    // layout gives it.
    _id->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return _id;
}

QLabel* TargetCard::makeTag(const QString& text, const QString& ink, const QString& fill, QWidget* parent) const
{
    auto* label = plainLabel(text, parent);
    label->setObjectName(partName("CardTag"));
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %1; border-radius: 4px;"
                                        " padding: 1px 6px;")
                             .arg(ink, fill));
    return label;
}

// Tags are noted in the order of the calls, so header tags have to be added before addInfoTags()
// for tags() to match the card.
void TargetCard::addHeaderTag(QHBoxLayout* header, const QString& text, const QString& ink, const QString& fill)
{
    header->addWidget(makeTag(text, ink, fill, this));
    _tags << text;
}

void TargetCard::addInfoTags()
{
    auto* infoRow = new QWidget(this);
    auto* info = new FlowLayout(infoRow, kInfoGap);
    for (const QString& text : targetTagLine(_target)) {
        info->addWidget(makeTag(text, QStringLiteral("palette(dark)"), QStringLiteral("palette(midlight)"), infoRow));
        _tags << text;
    }
    _column->addWidget(infoRow);
}

void TargetCard::addCruiseLine(QStringList parts)
{
    // Stored before the empty check, so cruiseParts() reflects the latest call even when no line
    // is made.
    _cruise = std::move(parts);
    if (_cruise.isEmpty())
        return;
    auto* line = plainLabel(_cruise.join(QStringLiteral("  ")), this);
    line->setObjectName(partName("CardCruise"));
    _column->addWidget(line);
}

// A zero or negative timestamp counts as never initialised: no strip is made and
// initializationText() stays empty.
void TargetCard::addInitialization(qint64 nowMs)
{
    if (_target.initTs <= 0)
        return;
    const QString name = partName("CardInit");
    auto* box = new QWidget(this);
    box->setObjectName(name);
    box->setStyleSheet(QStringLiteral("#%1 { background: rgba(56,158,13,36); border-radius: 4px; }").arg(name));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(6, 3, 6, 3);
    auto* icon = new QLabel(box);
    icon->setPixmap(glyphPixmap(Glyph::check, 14, QColor(kSuccess)));
    row->addWidget(icon);
    // The text is worked out once from `nowMs` and doesn't advance while the card stands.
    _init = plainLabel(lastInitializationText(nowMs, _target.initTs), box);
    _init->setStyleSheet(QStringLiteral("color: %1;").arg(kSuccess));
    row->addWidget(_init, 1);
    _column->addWidget(box);
}

void TargetCard::takeButtons(QPushButton* reference, QPushButton* setting, QPushButton* remove)
{
    _reference = reference;
    _setting = setting;
    _delete = remove;
    // Takes a pointer to a member of the actions, so one lambda serves all three buttons. The
    // callback is looked up at the click, and an unset one is passed over.
    auto forward = [this](QPushButton* button, std::function<void(const Target&)> TargetCardActions::*action) {
        connect(button, &QPushButton::clicked, this, [this, action] {
            if (_actions.*action)
                (_actions.*action)(_target);
        });
    };
    forward(_reference, &TargetCardActions::onReferencePoint);
    forward(_setting, &TargetCardActions::onSetting);
    forward(_delete, &TargetCardActions::onDelete);
}

void TargetCard::addBadge()
{
    if (!_selected)
        return;
    // Kept out of the column's layout, so resizeEvent() has to place it in the corner.
    _badge = new QLabel(this);
    _badge->setObjectName(partName("CardBadge"));
    _badge->setFixedSize(kBadgeSide, kBadgeSide);
    _badge->setAlignment(Qt::AlignCenter);
    _badge->setPixmap(glyphPixmap(Glyph::check, 12, Qt::white));
    // The 8 px radius matches the card's own corner, so the badge doesn't stick out of the
    // rounding.
    _badge->setStyleSheet(QStringLiteral("background: %1; border-top-right-radius: 8px;").arg(kBrand));
}

QString TargetCard::idText() const
{
    // Empty until the kind has called makeId().
    return _id ? _id->text() : QString();
}

QString TargetCard::initializationText() const
{
    return _init ? _init->text() : QString();
}

void TargetCard::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // A tap counts on release and only inside the card, so dragging off before letting go cancels
    // it. Enabled buttons accept their own mouse events, so pressing one doesn't also select the
    // target.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _actions.onTap)
        _actions.onTap(_target);
}

void TargetCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (_badge) {
        // Follows the right edge: at a width of 300 the 20 px badge starts at x = 280. Raising it
        // keeps it above children made after it.
        _badge->move(width() - kBadgeSide, 0);
        _badge->raise();
    }
}

}  // namespace client
