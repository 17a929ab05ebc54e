/*
 * Builds the panel for choosing one target and puts it on a modal overlay. Typing in the search
 * field runs _filter, which narrows _targets to _filteredList, and _fillList then rebuilds the
 * radios from that list. A radio writes its id to _selectedId when it is switched on, and Confirm
 * passes that id to the callback. The choice lives in _selectedId and not in the radios, so it
 * outlasts their rebuilding. The size comes from static functions of the window's size, which
 * showTargetPicker uses to centre the panel.
 */
#include "ui/components/target_picker.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace client {
namespace {

constexpr qreal kWidthShare = 0.85;
constexpr int kMaxWidth = 450;
constexpr qreal kHeightShare = 0.6;
// The search row and the button row; with the title they make kFixedHeight.
constexpr int kSearchRowHeight = 52;
// What the title and the search row leave of the fixed part: 200 - 60 - 52 = 88. The three rows
// therefore add up to kFixedHeight, which panelSize and listHeight count on.
constexpr int kButtonRowHeight = TargetPicker::kFixedHeight - TargetPicker::kTitleHeight - kSearchRowHeight;

// A button label shows '&' as a shortcut mark unless doubled.
QString buttonText(const QString& text)
{
    // "A&B" becomes "A&&B" and is drawn as "A&B"; undoubled, the sign would vanish and underline
    // the B.
    QString out = text;
    return out.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

// Name and id are joined without a separator, so a query may run across the seam: "b4" finds the
// name "Lab" with the id "42". An empty query is contained in any text and keeps the whole list.
QList<Target> filterTargets(const QList<Target>& targets, const QString& query)
{
    const QString needle = query.toLower();
    QList<Target> out;
    for (const auto& target : targets) {
        if ((target.name + target.targetId).toLower().contains(needle))
            out.append(target);
    }
    return out;
}

// _filteredList is copied from the member _targets, as the parameter of nearly the same name has
// been moved from by then; _targets must stay declared before it. No selected id becomes the empty
// text, which is also what Confirm hands over if nothing is picked.
TargetPicker::TargetPicker(QList<Target> targets, std::function<void(const QString&)> onConfirm,
                           std::optional<QString> selectedId, QWidget* parent)
    : QFrame(parent),
      _targets(std::move(targets)),
      _onConfirm(std::move(onConfirm)),
      _filteredList(_targets),
      _selectedId(selectedId.value_or(QString()))
{
    setObjectName(QStringLiteral("targetPicker"));
    // The rule names the object because QLabel is a QFrame too: a bare QFrame rule would give the
    // title the rounded background as well.
    setStyleSheet(QStringLiteral("QFrame#targetPicker { background: palette(base); border-radius: 8px; }"));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 40));
    setGraphicsEffect(shadow);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    _title = new QLabel(this);
    _title->setObjectName(QStringLiteral("targetPickerTitle"));
    _title->setAlignment(Qt::AlignCenter);
    _title->setFixedHeight(kTitleHeight);
    QFont titleFont = _title->font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::DemiBold);
    _title->setFont(titleFont);
    layout->addWidget(_title);

    auto* searchRow = new QWidget(this);
    searchRow->setFixedHeight(kSearchRowHeight);
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(16, 8, 16, 8);
    _search = new QLineEdit(searchRow);
    _search->setClearButtonEnabled(true);
    searchLayout->addWidget(_search);
    layout->addWidget(searchRow);

    _list = new QScrollArea(this);
    _list->setObjectName(QStringLiteral("targetPickerList"));
    // Clears the area and the body inside its viewport, so that the panel's own background shows
    // behind the radios.
    _list->setStyleSheet(QStringLiteral("QScrollArea#targetPickerList, QScrollArea#targetPickerList > QWidget > QWidget "
                                        "{ background: transparent; }"));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setWidgetResizable(true);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _listBody = new QWidget;
    _listLayout = new QVBoxLayout(_listBody);
    _listLayout->setContentsMargins(16, 0, 16, 0);
    _listLayout->setSpacing(4);
    _empty = new QLabel(_listBody);
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setStyleSheet(QStringLiteral("color: grey;"));
    // The note takes the room while it shows; the radios sit at the top otherwise.
    _listLayout->addWidget(_empty, 1);
    // Must stay the last item of the layout: _fillList inserts the radios just before it. With the
    // note hidden it takes the spare height and pushes them up.
    _listLayout->addStretch(0);
    _list->setWidget(_listBody);
    layout->addWidget(_list, 1);
    _group = new QButtonGroup(this);
    _group->setExclusive(true);

    auto* buttonRow = new QWidget(this);
    buttonRow->setFixedHeight(kButtonRowHeight);
    auto* buttons = new QHBoxLayout(buttonRow);
    buttons->setContentsMargins(16, 0, 16, 0);
    buttons->setSpacing(16);
    buttons->addStretch(1);
    _cancel = new QPushButton(buttonRow);
    _cancel->setObjectName(QStringLiteral("targetPickerCancel"));
    _cancel->setProperty("kind", QStringLiteral("light"));
    _confirm = new QPushButton(buttonRow);
    _confirm->setObjectName(QStringLiteral("targetPickerConfirm"));
    _confirm->setProperty("kind", QStringLiteral("primary"));
    for (QPushButton* b : {_cancel, _confirm}) {
        b->setMinimumSize(96, 36);
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    layout->addWidget(buttonRow);

    connect(_search, &QLineEdit::textChanged, this, &TargetPicker::_filter);
    connect(_cancel, &QPushButton::clicked, this, [this] { closePopup(this); });
    // With no callback set the button does nothing. The id handed over may belong to a target the
    // current search leaves out.
    connect(_confirm, &QPushButton::clicked, this, [this] {
        if (_onConfirm)
            _onConfirm(_selectedId);
    });

    // The labels have been made without texts, so this gives them their first ones; it needs all
    // five widgets to exist.
    _retranslate();
    _fillList();
}

// A window of 1000 × 800 gives min(850, 450) = 450 wide and 200 + 280 = 480 high. One of 400 × 300
// gives 340 wide and 200 + 64 = 264 high, more than its 0.6 share of 180.
QSize TargetPicker::panelSize(QSize window)
{
    const int width = static_cast<int>(std::min<qreal>(kWidthShare * window.width(), kMaxWidth));
    return {width, kFixedHeight + listHeight(window)};
}

int TargetPicker::listHeight(QSize window)
{
    // Negative on a low window: at 300 high it is 180 - 200 = -20, and the minimum of 64 takes
    // over.
    const int share = static_cast<int>(std::floor(kHeightShare * window.height())) - kFixedHeight;
    return std::max(share, kMinListHeight);
}

QList<QRadioButton*> TargetPicker::radios() const
{
    QList<QRadioButton*> out;
    // The cast holds because _fillList adds nothing but QRadioButtons to the group.
    for (QAbstractButton* b : _group->buttons())
        out.append(static_cast<QRadioButton*>(b));
    return out;
}

void TargetPicker::changeEvent(QEvent* event)
{
    // The radios need no new text, since they show ids.
    if (event->type() == QEvent::LanguageChange)
        _retranslate();
    QFrame::changeEvent(event);
}

void TargetPicker::_filter(const QString& query)
{
    // What is chosen stays chosen, listed or not.
    _filteredList = filterTargets(_targets, query);
    _fillList();
}

void TargetPicker::_fillList()
{
    // buttons() returns a copy of the list, so taking buttons out of the group inside the loop is
    // fine. Deleting a radio also removes it from the layout, and it emits no toggled, so
    // _selectedId keeps its value.
    for (QAbstractButton* b : _group->buttons()) {
        _group->removeButton(b);
        delete b;
    }
    _empty->setVisible(_filteredList.isEmpty());
    if (_filteredList.isEmpty())
        return;
    for (const auto& target : _filteredList) {
        auto* radio = new QRadioButton(buttonText(target.targetId), _listBody);
        // Checked before the connect below, so bringing back the choice does not run the handler.
        // If the chosen target is not listed, no radio is checked.
        radio->setChecked(target.targetId == _selectedId);
        // A copy for the handler: `target` refers into _filteredList, which the next search
        // replaces while this radio still exists.
        const QString id = target.targetId;
        // Switching radios emits toggled from both, off for the old one and on for the new one.
        // Ignoring the off signal makes their order irrelevant.
        connect(radio, &QRadioButton::toggled, this, [this, id](bool on) {
            if (on)
                _selectedId = id;
        });
        _group->addButton(radio);
        // The last index belongs to the stretch, so each radio lands above it and below the
        // earlier ones, keeping the order of the list.
        _listLayout->insertWidget(_listLayout->count() - 1, radio);
    }
}

void TargetPicker::_retranslate()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    _title->setText(t.targetPickerTitle());
    _search->setPlaceholderText(t.targetPickerSearch());
    _empty->setText(t.targetPickerNoData());
    _cancel->setText(t.cancel());
    _confirm->setText(t.confirm());
}

void showTargetPicker(QWidget* anchor, TargetPicker* picker)
{
    // In an area of 1000 × 800 the panel of 450 × 480 goes to (275, 160).
    auto place = [](const QSize& area, QWidget*) {
        const QSize size = TargetPicker::panelSize(area);
        return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
    };
    ModalOverlay::open(anchor, picker, place, false);
}

}  // namespace client
