/*
 * Builds the widgets of one cruise path card and its point rows, all in the constructors and from
 * copies of the path's values. Clicks run from a button through a lambda to the matching function
 * in CruisePathCardActions, and the card changes none of its path data itself. Which parts appear
 * depends on two separate inputs: the primary flag gives the add buttons and the deletable point,
 * while fallbackFor gives the second title line and the border colour. Fallback cards are added
 * afterwards with addFallbackCard.
 */
#include "ui/target_manager/cruise_path/cruise_path_card.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/components/glyph_icon.h"
#include "ui/target_manager/cruise_path/cruise_path_groups.h"
#include "ui/theme/divider.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr QRgb kFallbackBorder = 0xffffcc80;  // light orange
constexpr QRgb kDeleteInk = 0xffe5484d;
constexpr int kIconSide = 16;

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Keeps QLabel from guessing the format, which would render text that looks like HTML as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton* smallOutlinedButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid palette(highlight); color: palette(highlight); background: transparent; "
        "border-radius: 4px; padding: 2px 8px; }"));
    return button;
}

QPushButton* textButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: palette(highlight); border: none; padding: 2px 6px; }"));
    return button;
}

// Red while it has an action; the icon's disabled form is grey.
QToolButton* makeDeleteButton(const QString& tip, bool enabled, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(glyphIcon(Glyph::trash, kIconSide, QColor(kDeleteInk)));
    button->setToolTip(tip);
    button->setEnabled(enabled);
    return button;
}

// An empty action gives a disabled arrow without a connection, because calling an empty
// std::function throws. The action is copied into the connection, so the caller's object need not
// outlive this call.
QToolButton* arrowButton(Qt::ArrowType arrow, const std::function<void()>& action, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setArrowType(arrow);
    button->setEnabled(static_cast<bool>(action));
    if (action)
        QObject::connect(button, &QToolButton::clicked, parent, [action] { action(); });
    return button;
}

}  // namespace

// The click handlers hold their own copies of the point and the action, so the references passed
// in are needed only during construction. Angles are written with two decimals: 12.5 reads 12.50.
CruisePointRow::CruisePointRow(const CruisePoint& point, const QList<int>& motors, bool deletable,
                               const CruisePathCardActions& actions, QWidget* parent)
    : QWidget(parent), _pointId(point.id)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    _title = plainLabel(t.cruisePathPointRow(QString::number(point.id)), this);
    row->addWidget(_title);
    row->addSpacing(8);
    auto* angles = new QVBoxLayout;
    angles->setSpacing(0);
    if (motors.contains(2)) {
        _horizontal = plainLabel(t.cruisePathAngleH(QString::number(point.xAngle, 'f', 2)), this);
        angles->addWidget(_horizontal);
    }
    if (motors.contains(1)) {
        _vertical = plainLabel(t.cruisePathAngleV(QString::number(point.yAngle, 'f', 2)), this);
        angles->addWidget(_vertical);
    }
    row->addLayout(angles);
    row->addStretch(1);
    _move = smallOutlinedButton(t.cruiseMove(), this);
    row->addWidget(_move);
    _delete = makeDeleteButton(t.cruisePathDelete(), deletable, this);
    row->addWidget(_delete);

    connect(_move, &QPushButton::clicked, this, [point, move = actions.movePoint] {
        if (move)
            move(point);
    });
    // The other rows keep a disabled button, so the rows stay aligned, and have nothing connected
    // to it.
    if (deletable) {
        connect(_delete, &QToolButton::clicked, this, [point, remove = actions.deletePoint] {
            if (remove)
                remove(point);
        });
    }
}

// The body reads _actions and not actions, which has already been moved from. The lambdas capture
// this and look their action up at click time, so an action left empty makes that click do
// nothing.
CruisePathCard::CruisePathCard(const CruisePath& path, bool primary, const QList<int>& motors,
                               CruisePathCardActions actions, QWidget* parent)
    : QFrame(parent), _pathId(path.id), _primary(primary), _actions(std::move(actions))
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    const bool fallback = path.fallbackFor.has_value();
    QColor border = palette().color(QPalette::Highlight);
    border.setAlphaF(0.3f);
    if (fallback)
        border = QColor(kFallbackBorder);
    // The style sheet takes the alpha as a number from 0 to 255, so the 0.3 set above arrives as
    // about 76. The fallback colour is opaque and arrives as 255.
    const QString borderText =
        QStringLiteral("rgba(%1, %2, %3, %4)").arg(border.red()).arg(border.green()).arg(border.blue()).arg(border.alpha());
    // The name has to be set before the style sheet, which reads it for its selector. Selecting by
    // name keeps the border off the child labels, which are QFrames too, and off nested fallback
    // cards, which have the other name.
    setObjectName(primary ? QStringLiteral("cruisePathCardPrimary") : QStringLiteral("cruisePathCardOther"));
    setStyleSheet(QStringLiteral("QFrame#%1 { background: palette(base); border: 1px solid %2; border-radius: 12px; }")
                      .arg(objectName(), borderText));

    _column = new QVBoxLayout(this);
    _column->setContentsMargins(12, 10, 12, 10);
    _column->setSpacing(6);

    auto* head = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    _title = plainLabel(t.cruisePathCardTitle(QString::number(path.id)), this);
    QFont bold = _title->font();
    bold.setBold(true);
    _title->setFont(bold);
    titles->addWidget(_title);
    if (fallback) {
        const auto& ref = *path.fallbackFor;
        _fallbackLine = plainLabel(ref.pointId ? t.cruisePathFallbackPoint(QString::number(*ref.pointId))
                                               : t.cruisePathFallbackWhole(),
                                   this);
        _fallbackLine->setStyleSheet(QStringLiteral("color: #E8890C;"));
        titles->addWidget(_fallbackLine);
    }
    head->addLayout(titles);
    head->addStretch(1);
    // A primary card has both arrows even when neither can move. Another card has them only if at
    // least one direction has an action, and the direction without one then shows as a disabled
    // arrow.
    if (primary || _actions.moveUp || _actions.moveDown) {
        _up = arrowButton(Qt::UpArrow, _actions.moveUp, this);
        _down = arrowButton(Qt::DownArrow, _actions.moveDown, this);
        head->addWidget(_up);
        head->addWidget(_down);
    }
    _switch = new QCheckBox(this);
    _switch->setChecked(path.enabled);
    head->addWidget(_switch);
    // The switch follows the path, which changes only once the instrument agreed.
    connect(_switch, &QCheckBox::clicked, this, [this, enabled = path.enabled](bool checked) {
        {
            // By the time clicked arrives the box has already toggled, so it is put back to the
            // path's flag and only the request carries the new value. For an enabled path a click
            // gives checked = false: the box returns to on and switchTo(false) is called. The
            // blocker keeps the reset from emitting toggled.
            const QSignalBlocker blocker(_switch);
            _switch->setChecked(enabled);
        }
        if (_actions.switchTo)
            _actions.switchTo(checked);
    });
    _delete = makeDeleteButton(t.cruisePathDeleteTip(), true, this);
    connect(_delete, &QToolButton::clicked, this, [this] {
        if (_actions.deletePath)
            _actions.deletePath();
    });
    head->addWidget(_delete);
    _column->addLayout(head);

    if (primary) {
        auto* adds = new QHBoxLayout;
        _addFallback = textButton(t.cruisePathAddFallback(), this);
        _addPoint = textButton(t.cruisePathAddPoint(), this);
        connect(_addFallback, &QPushButton::clicked, this, [this] {
            if (_actions.addFallback)
                _actions.addFallback();
        });
        connect(_addPoint, &QPushButton::clicked, this, [this] {
            if (_actions.addPoint)
                _actions.addPoint();
        });
        adds->addWidget(_addFallback);
        adds->addWidget(_addPoint);
        adds->addStretch(1);
        _column->addLayout(adds);
    }

    _column->addWidget(new app::Divider(this));
    const QList<CruisePoint> points = sortedCruisePoints(path.cruisePoints);
    if (points.isEmpty()) {
        _noPoints = plainLabel(t.cruisePathNoPoints(), this);
        _noPoints->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
        _column->addWidget(_noPoints);
    }
    // The points are sorted by ascending id, so the highest id is on the last row. On a primary
    // card with points 0, 1 and 2 the row of point 2 can be deleted; with point 0 alone, no row
    // can.
    const std::optional<int> deletable = deletableCruisePointId(path, primary);
    for (qsizetype i = 0; i < points.size(); ++i) {
        // Only the last row, also when the instrument repeats an id.
        const bool last = deletable && i == points.size() - 1;
        auto* row = new CruisePointRow(points[i], motors, last, _actions, this);
        _pointRows.append(row);
        _column->addWidget(row);
    }
}

// The card must not be null. It becomes a child of this one and is destroyed with it. Since the
// constructor has already filled the column, each added card lands below the points, in the order
// of the calls.
void CruisePathCard::addFallbackCard(CruisePathCard* card)
{
    card->setParent(this);
    _fallbackCards.append(card);
    _column->addWidget(card);
}

}  // namespace client
