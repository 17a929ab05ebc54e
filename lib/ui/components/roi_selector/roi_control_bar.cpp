/*
 * Keeps the last state the canvas presented and derives the icons, tooltips and tags from it. A
 * press on a row button only emits a signal, and its icon changes once the canvas answers through
 * present. Folding is the exception: the bar holds that state itself and reports it afterwards.
 * Tags are rebuilt apart from the rest and before _refresh, which checks them by their index in
 * the camera list. A refresh and a resize both end in _place, which sets the geometry and the
 * mask.
 */
#include "ui/components/roi_selector/roi_control_bar.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/components/glyph_icon.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace client {
namespace {

const QColor kInk = Qt::white;
const QColor kDimmed(255, 255, 255, 138);  // white at 54 %

QToolButton* iconButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setIconSize(QSize(RoiControlBar::kIconSize, RoiControlBar::kIconSize));
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; padding: 4px; }"));
    return button;
}

}  // namespace

RoiControlBar::RoiControlBar(QWidget* parent) : QWidget(parent)
{
    _grip = new QToolButton(this);
    _grip->setObjectName(QStringLiteral("roiGrip"));
    _grip->setFixedSize(kGripWidth, kGripHeight);
    _grip->setIconSize(QSize(14, 14));
    _grip->setFocusPolicy(Qt::NoFocus);
    _grip->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0, 0, 0, 153); border: none;"
                                        " border-top-left-radius: 8px; border-top-right-radius: 8px; }"));
    // The flag and the mask are updated before the signal goes out, so a listener that asks
    // collapsed() gets the new value.
    connect(_grip, &QToolButton::clicked, this, [this] {
        _collapsed = !_collapsed;
        _refresh();
        Q_EMIT collapsedChanged(_collapsed);
    });

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("roiControlRow"));
    _scroll->setFixedHeight(kRowHeight);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->horizontalScrollBar()->setFixedHeight(3);
    _scroll->setWidgetResizable(true);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: rgba(0, 0, 0, 153); }"));
    _row = new QWidget;
    _row->setAttribute(Qt::WA_TranslucentBackground);
    _rowLayout = new QHBoxLayout(_row);
    _rowLayout->setContentsMargins(8, 0, 8, 0);
    _rowLayout->setSpacing(4);
    // The scroll area takes ownership of the row here; the row's layout is already set, as
    // setWidget expects.
    _scroll->setWidget(_row);

    _viewSwitch = iconButton(_row, "roiViewSwitch");
    _frames = iconButton(_row, "roiFrames");
    _timestamp = iconButton(_row, "roiTimestamp");
    _save = iconButton(_row, "roiSave");
    _request = iconButton(_row, "roiRequest");
    for (QToolButton* b : {_viewSwitch, _frames, _timestamp, _save, _request})
        _rowLayout->addWidget(b);
    // Takes up the spare width so the buttons stay at the left; the tags are later inserted in
    // front of it.
    _rowLayout->addStretch(1);
    connect(_viewSwitch, &QToolButton::clicked, this, &RoiControlBar::viewModeToggled);
    connect(_frames, &QToolButton::clicked, this, &RoiControlBar::roisToggled);
    connect(_timestamp, &QToolButton::clicked, this, &RoiControlBar::timestampToggled);
    connect(_save, &QToolButton::clicked, this, &RoiControlBar::saveRequested);
    connect(_request, &QToolButton::clicked, this, &RoiControlBar::pictureRequested);

    setFixedHeight(kGripHeight + kRowHeight);
    // Draws the default state once. present returns early when given a state equal to that
    // default, so without this call the buttons could stay without icons.
    _refresh();
}

void RoiControlBar::present(const Shown& shown)
{
    // The canvas presents on every gesture step; the glyphs are drawn again only
    // when what they show changed.
    if (shown == _shown)
        return;
    // Taken before _shown is overwritten. Only another camera list costs new tag buttons; a change
    // of the selected camera just moves the check mark in _refresh.
    const bool tagsChanged = shown.cameraIds != _shown.cameraIds;
    _shown = shown;
    if (tagsChanged)
        _rebuildTags();
    _refresh();
}

void RoiControlBar::retranslate()
{
    _rebuildTags();
    _refresh();
}

// Replaces the tags with one per camera, in list order, so that _tags[i] belongs to cameraIds[i].
// With one camera or none the list stays empty. The new tags are unchecked until the caller runs
// _refresh.
void RoiControlBar::_rebuildTags()
{
    // Deleting a button also takes it out of the row's layout, so no stale entries are left when
    // the new tags are inserted.
    for (QPushButton* tag : _tags)
        delete tag;
    _tags.clear();
    if (_shown.cameraIds.size() <= 1)
        return;
    const auto& texts = l10n::AppL10n::of();
    // The tags go between the last button and the stretch: the five buttons hold places 0 to 4, so
    // three cameras get 5, 6 and 7 and the stretch moves to 8.
    int at = _rowLayout->indexOf(_request) + 1;
    for (const qint64 id : _shown.cameraIds) {
        auto* tag = new QPushButton(texts.roiVisionSensor(static_cast<int>(id)), _row);
        tag->setObjectName(QStringLiteral("roiCameraTag%1").arg(id));
        tag->setCheckable(true);
        tag->setFocusPolicy(Qt::NoFocus);
        tag->setStyleSheet(QStringLiteral(
            "QPushButton { color: white; background: rgba(255, 255, 255, 38); border-radius: 4px; padding: 3px 8px; }"
            "QPushButton:checked { background: palette(highlight); }"));
        // Qt toggles a checkable button before it emits clicked, so the selected tag arrives here
        // unchecked and is checked again. The tag chosen before loses its check in _refresh, once
        // the canvas presents the new selection.
        connect(tag, &QPushButton::clicked, this, [this, tag, id] {
            // A tag cannot be deselected: pressing the selected one keeps it.
            tag->setChecked(id == _shown.selectedCameraId || tag->isChecked());
            if (id != _shown.selectedCameraId)
                Q_EMIT cameraChosen(id);
        });
        _rowLayout->insertWidget(at++, tag);
        _tags.append(tag);
    }
}

void RoiControlBar::_refresh()
{
    const auto& texts = l10n::AppL10n::of();
    const bool several = _shown.cameraIds.size() > 1;
    _viewSwitch->setVisible(several && _shown.offerTiles);
    const bool single = _shown.viewMode == ViewMode::single;
    // The tooltip and glyph show the view a press leads to, not the current one. The frames button
    // below mixes the two: its tooltip names the action, while its eye shows the present state.
    _viewSwitch->setToolTip(single ? texts.roiStitchingView() : texts.roiSingleView());
    _viewSwitch->setIcon(glyphIcon(single ? Glyph::tiledView : Glyph::singleView, kIconSize, kInk));
    _frames->setToolTip(_shown.showROIs ? texts.roiHideTarget() : texts.roiShowTarget());
    _frames->setIcon(glyphIcon(_shown.showROIs ? Glyph::eye : Glyph::eyeOff, kIconSize, kInk));
    _timestamp->setToolTip(texts.roiShowTimestamp());
    _timestamp->setIcon(glyphIcon(Glyph::clock, kIconSize, _shown.showTimestamp ? kInk : kDimmed));
    _save->setToolTip(texts.roiSaveImage());
    _save->setIcon(glyphIcon(Glyph::save, kIconSize, kInk));
    _request->setToolTip(texts.roiRequestImage());
    _request->setIcon(glyphIcon(Glyph::camera, kIconSize, kInk));
    for (qsizetype i = 0; i < _tags.size(); ++i)
        _tags[i]->setChecked(_shown.cameraIds.value(i) == _shown.selectedCameraId);
    _grip->setIcon(glyphIcon(_collapsed ? Glyph::chevronUp : Glyph::chevronDown, 14, kInk));
    _place();
}

void RoiControlBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _place();
}

// Only the grip and the row take pointer input; the rest of the bar's rectangle lets
// presses through to the canvas.
void RoiControlBar::_place()
{
    _grip->move((width() - kGripWidth) / 2, 0);
    _scroll->setGeometry(0, kGripHeight, width(), kRowHeight);
    // At a width of 640 the grip covers x from 295 to 345 in the top 18 pixels. The row keeps its
    // geometry when folded; leaving it out of the mask is what hides it, so the bar's height does
    // not change.
    QRegion shape(_grip->geometry());
    if (!_collapsed)
        shape += _scroll->geometry();
    setMask(shape);
}

}  // namespace client
