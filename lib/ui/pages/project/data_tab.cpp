/*
 * Lays out the floor plan card and the feature cards, and keeps the plan in step with the marks
 * held by DataTabMarks. Chips, drags and loads act on that object, and _showMarks(), connected to
 * its changed signal, builds the markers and chip texts anew from it. The plan reports taps and
 * drags by marker id, which _indexOf() turns back into a position in the list of marks. After a
 * device or point screen opened from the add sheet ends, the marks are loaded again.
 */
#include "ui/pages/project/data_tab.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "model/workorder_draft.h"
#include "services/app_services.h"
#include "services/project/monitoring_point.h"
#include "ui/components/elided_label.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/toast.h"
#include "ui/pages/project/data_tab_sheet.h"
#include "ui/pages/project/floor_plan_box.h"
#include "ui/pages/project/mark_info_card.h"
#include "ui/pages/project/project_routes.h"
#include "view_models/office/data_tab_marks.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace client {

namespace {

const QColor kDeviceColour(0x7b, 0x5e, 0xc9);
const QColor kPointColour(0x2e, 0x6b, 0xde);
const QColor kBrand(0x2e, 0x6b, 0xde);

// The widget takes ownership of the effect and holds one at a time, so a second effect set on it
// would replace this shadow. An alpha of 20 out of 255 is about 8 percent black.
void softShadow(QWidget* widget)
{
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 20));
    widget->setGraphicsEffect(shadow);
}

}  // namespace

MarkFilterChip::MarkFilterChip(QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("markFilterChip"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 8, 4);
    row->setSpacing(6);
    _label = new QLabel(this);
    _count = new QLabel(this);
    for (QLabel* label : {_label, _count}) {
        // Mouse events pass through the labels to the chip, so a press on the text or on the count
        // is a press on the button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setTextFormat(Qt::PlainText);
        row->addWidget(label);
    }
    _count->setAlignment(Qt::AlignCenter);
    // This name is what the "QLabel#count" rule in setState() matches; renaming it would cost the
    // count its pill.
    _count->setObjectName(QStringLiteral("count"));
    setMinimumHeight(30);
}

void MarkFilterChip::setState(const QString& label, int count, bool on)
{
    _label->setText(label);
    _count->setText(QString::number(count));
    setStyleSheet(on ? QStringLiteral("#markFilterChip { background: #2e6bde; border: none; border-radius: 15px; }"
                                      "QLabel { color: white; }"
                                      "QLabel#count { background: rgba(255,255,255,64); border-radius: 8px;"
                                      " padding: 0 6px; }")
                     : QStringLiteral("#markFilterChip { background: #f0f1f4; border: none; border-radius: 15px; }"
                                      "QLabel { color: #303133; }"
                                      "QLabel#count { background: #dcdfe6; border-radius: 8px; padding: 0 6px; }"));
    // A push button takes its size hint from its own text, which is empty here, so the width has
    // to come from the layout. It is read after the texts and the style are set, as both change
    // the size of the labels.
    setMinimumWidth(layout()->sizeHint().width());
}

QString MarkFilterChip::label() const
{
    return _label->text();
}

QString MarkFilterChip::countText() const
{
    return _count->text();
}

FeatureCard::FeatureCard(Glyph glyph, const QColor& tint, QString title, QString subtitle, QWidget* parent)
    : QFrame(parent), _title(std::move(title))
{
    setObjectName(QStringLiteral("featureCard"));
    setStyleSheet(QStringLiteral("#featureCard { background: white; border: 1px solid #ebeef5; border-radius: 10px; }"));
    setCursor(Qt::PointingHandCursor);
    softShadow(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);

    auto* icon = new QLabel(this);
    icon->setFixedSize(34, 34);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(glyphPixmap(glyph, 20, tint));
    QColor square = tint;
    // An alpha of 31 out of 255 gives a pale square of about 12 percent. HexArgb puts the alpha
    // first, so the tint 2e6bde becomes "#1f2e6bde"; a plain name() would drop the alpha and hide
    // the icon's contrast.
    square.setAlpha(31);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(square.name(QColor::HexArgb)));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    _badge = new QLabel(this);
    _badge->setTextFormat(Qt::PlainText);
    _badge->setAlignment(Qt::AlignCenter);
    _badge->setStyleSheet(QStringLiteral("background: #f56c6c; color: white; font-size: 10px; font-weight: 600;"
                                         " border-radius: 7px; padding: 0 4px;"));
    // The badge stays hidden until setBadge() gets a count of at least 1.
    _badge->hide();

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = new ElidedLabel(this);
    heading->setText(_title);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(20);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    auto* sub = new ElidedLabel(this);
    sub->setText(subtitle);
    QFont subFont = sub->font();
    subFont.setPixelSize(14);
    sub->setFont(subFont);
    sub->setColor(QColor(0x90, 0x93, 0x99));
    texts->addWidget(heading);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    row->addWidget(glyphLabel(Glyph::chevronRight, 16, QColor(0xc0, 0xc4, 0xcc), this), 0, Qt::AlignVCenter);
    // Over the icon's top-right corner.
    _badge->setParent(icon);
    _badge->raise();
}

// Sets the text, then the size, then the place, in that order, because the right-aligned position
// depends on the final width.
void FeatureCard::setBadge(qint64 count)
{
    if (count < 1) {
        _badge->hide();
        _badge->clear();
        return;
    }
    _badge->setText(count > 99 ? QStringLiteral("99+") : QString::number(count));
    _badge->adjustSize();
    _badge->setMinimumWidth(14);
    // The 34 is the icon's fixed width from the constructor. A badge 24 wide lands at x = 10 and
    // so ends at the icon's right edge; one wider than 34 starts at 0 instead of a negative
    // position.
    _badge->move(qMax(0, 34 - _badge->width()), 0);
    _badge->show();
}

QString FeatureCard::badgeText() const
{
    // isHidden() tells whether the badge itself was hidden, so the text is reported even while the
    // card or its window is not on screen yet.
    return _badge->isHidden() ? QString() : _badge->text();
}

// A tap counts on release and only inside the card, so the user can still cancel a press by moving
// off the card before letting go.
void FeatureCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    QFrame::mouseReleaseEvent(event);
}

DataTab::DataTab(AppServices& services, ProjectInfo project, qint64 alarmCount, int reloadCount, QWidget* parent)
    : QWidget(parent), _services(services), _project(std::move(project)), _alarmCount(alarmCount),
      _reloadCount(reloadCount), _marks(new DataTabMarks(services.cloud(), this))
{
    const auto& t = l10n::AppL10n::of();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("dataTabBody"));
    body->setStyleSheet(QStringLiteral("#dataTabBody { background: white; }"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    auto* card = new QFrame(body);
    card->setObjectName(QStringLiteral("floorPlanCard"));
    card->setStyleSheet(QStringLiteral("#floorPlanCard { background: white; border-radius: 8px; }"));
    softShadow(card);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 12);
    cardColumn->setSpacing(12);
    _plan = new FloorPlanBox(services.floorPlanImages(), card);
    _plan->setFixedHeight(kPlanHeight);
    _plan->setHint(t.floorPlanTapHint());
    cardColumn->addWidget(_plan);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 0, 12, 0);
    bar->setSpacing(8);
    _deviceChip = new MarkFilterChip(card);
    _pointChip = new MarkFilterChip(card);
    bar->addWidget(_deviceChip);
    bar->addWidget(_pointChip);
    bar->addStretch();
    _add = new QPushButton(t.projectAdd(), card);
    _add->setObjectName(QStringLiteral("floorPlanAdd"));
    _add->setFixedSize(72, 32);
    _add->setStyleSheet(QStringLiteral("#floorPlanAdd { background: #2e6bde; color: white; border: none;"
                                       " border-radius: 16px; }"));
    bar->addWidget(_add);
    cardColumn->addLayout(bar);
    column->addWidget(card);

    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    struct Feature {
        Glyph glyph;
        QColor tint;
        QString title;
        QString subtitle;
        const char* screen;
    };
    // The order matters: the alarm card has to stay at index 2, because the constructor and
    // setInputs() put the alarm count on _cards[2]. The loop below also counts on exactly four
    // entries.
    const Feature features[] = {
        {Glyph::gauge, QColor(0x2e, 0x6b, 0xde), t.featureData(), t.featureDataSubtitle(), "point_detail"},
        {Glyph::article, QColor(0x7b, 0x5e, 0xc9), t.featureReports(), t.featureReportsSubtitle(),
         "project_data_center"},
        {Glyph::alarm, QColor(0xf0, 0x8c, 0x2e), t.featureAlarms(), t.featureAlarmsSubtitle(), "alarm_center"},
        {Glyph::cube, QColor(0x1f, 0xa3, 0x9a), t.featureAssets(), t.featureAssetsSubtitle(), "asset_manage"},
    };
    for (int i = 0; i < 4; ++i) {
        const Feature& feature = features[i];
        auto* featureCard = new FeatureCard(feature.glyph, feature.tint, feature.title, feature.subtitle, body);
        // Only the pointer is captured. It stays valid after this local array is gone because it
        // refers to a string literal, so a name built at run time could not be passed this way.
        const char* screen = feature.screen;
        connect(featureCard, &FeatureCard::tapped, this, [this, screen] { _openFeature(screen); });
        // Fills two columns row by row: index 2 goes to row 1, column 0, and index 3 to row 1,
        // column 1.
        grid->addWidget(featureCard, i / 2, i % 2);
        _cards.append(featureCard);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    column->addStretch();
    scroll->setWidget(body);

    // A project may have no floor plan, and a plan may lack a link or a size. Each missing part
    // reaches the box as an empty optional.
    const FloorPlan* floorPlan = _project.firstFloorPlan();
    const auto size = floorPlan ? floorPlan->imageSize() : std::nullopt;
    _plan->setPlan(floorPlan ? floorPlan->publicLink : std::nullopt,
                   size ? std::optional<QSize>(QSize(size->first, size->second)) : std::nullopt);

    connect(_marks, &DataTabMarks::changed, this, &DataTab::_showMarks);
    connect(_marks, &DataTabMarks::toastRequested, this,
            [this](const QString& text) { showToast(this, text, _services.clock()); });
    connect(_deviceChip, &QPushButton::clicked, _marks, &DataTabMarks::toggleDevices);
    connect(_pointChip, &QPushButton::clicked, _marks, &DataTabMarks::togglePoints);
    connect(_add, &QPushButton::clicked, this, [this] { launch(showAddActionSheet(), QStringLiteral("add sheet")); });
    connect(_plan, &FloorPlanBox::markerTapped, this, &DataTab::_onTapMark);
    connect(_plan, &FloorPlanBox::markerDragged, this, &DataTab::_onDragged);
    connect(_plan, &FloorPlanBox::markerReleased, this,
            [this](const QString& id) { launch(_onReleased(id), QStringLiteral("marker drag")); });

    // The card may outlive the tab: its actions reach the tab only while it is open.
    onMarkTapped = [this](const FloorPlanMarkerWithInfo& mark) {
        // A QPointer turns null when the tab is destroyed. The callbacks capture it instead of
        // this, so they can test it before each use.
        const QPointer<DataTab> tab(this);
        MarkCardInputs card{.context = this, .entityId = mark.marker.id, .details = mark.info, .project = _project};
        // Only a point mark gets an edit action; for other marks onEdit is left unset.
        if (std::holds_alternative<PointMarkInfo>(mark.info)) {
            // The id is copied because the mark is only a reference, which need not be valid any
            // more when the edit action runs.
            const cloud::EntityId id = mark.marker.id;
            card.onEdit = [tab, id] {
                if (tab)
                    launch(tab->editPoint(id), QStringLiteral("edit point"));
            };
        }
        // With the tab gone, an empty coroutine is returned so that the caller has a task to await
        // in either case. The inner lambda captures nothing, so its coroutine does not depend on
        // the temporary lambda object.
        card.onChanged = [tab]() -> QCoro::Task<> {
            return tab ? tab->_marks->loadMarks(tab->_project.id) : []() -> QCoro::Task<> { co_return; }();
        };
        launch(showMarkInfoCard(_services, std::move(card)), QStringLiteral("mark card"));
    };

    _cards[2]->setBadge(_alarmCount);
    // Run once by hand so that the chips have their texts before the first load has ended.
    _showMarks();
    _reloadMarks();
}

// Both comparisons have to be made before _project and _reloadCount are overwritten, or they would
// compare the new values with themselves. If only the alarm count goes from 5 to 6, the badge
// changes and neither the picture nor the marks are touched.
void DataTab::setInputs(ProjectInfo project, qint64 alarmCount, int reloadCount)
{
    const bool reload = reloadCount != _reloadCount || project.id.id() != _project.id.id();
    const bool otherPlan = !(project.floorPlans == _project.floorPlans);
    _project = std::move(project);
    _alarmCount = alarmCount;
    _reloadCount = reloadCount;
    _cards[2]->setBadge(_alarmCount);
    if (otherPlan) {
        const FloorPlan* floorPlan = _project.firstFloorPlan();
        const auto size = floorPlan ? floorPlan->imageSize() : std::nullopt;
        _plan->setPlan(floorPlan ? floorPlan->publicLink : std::nullopt,
                       size ? std::optional<QSize>(QSize(size->first, size->second)) : std::nullopt);
    }
    if (reload)
        _reloadMarks();
}

// Starts the load without waiting for it; the outcome shows up through the signals connected in
// the constructor.
void DataTab::_reloadMarks()
{
    launch(_marks->loadMarks(_project.id), QStringLiteral("floor plan marks"));
}

// Builds the whole marker list anew on each call, so no marker has to be tracked between calls.
// Hidden marks are left out of the list, while the counts on the chips are asked from the marks
// object.
void DataTab::_showMarks()
{
    const auto& t = l10n::AppL10n::of();
    QList<FloorPlanBoxMarker> shown;
    const FloorPlan* floorPlan = _project.firstFloorPlan();
    // Without a picture there is nothing to place the marks on.
    if (floorPlan && floorPlan->publicLink) {
        for (const FloorPlanMarkerWithInfo& mark : _marks->marks()) {
            if (!_marks->isVisible(mark.marker))
                continue;
            // Everything that is not a device is treated as a monitoring point, in colour as well
            // as in the marker's device flag.
            const bool device = mark.marker.id.entityType() == cloud::EntityType::DEVICE;
            FloorPlanBoxMarker marker;
            // The box hands this string back in its tap and drag signals, and _indexOf() compares
            // it with the same field.
            marker.id = mark.marker.id.id();
            marker.percent = mark.marker.percent();
            marker.color = device ? kDeviceColour : kPointColour;
            marker.device = device;
            marker.draggable = true;
            marker.label = mark.label();
            shown.append(std::move(marker));
        }
    }
    // Called with an empty list too, so that markers from an earlier call do not stay when the
    // picture is missing or all marks are hidden.
    _plan->setMarkers(std::move(shown));
    const bool devices = _marks->devicesShown();
    const bool points = _marks->pointsShown();
    // The label names what the next tap will do, not the present state: while devices are shown,
    // the chip is lit and offers to hide them.
    _deviceChip->setState(devices ? t.hideDevices() : t.showDevices(), _marks->deviceCount(), devices);
    _pointChip->setState(points ? t.hideMonitoringPoints() : t.showMonitoringPoints(), _marks->pointCount(), points);
}

// Returns a position in the full list of marks, not among the visible ones. With a hidden mark at
// 0 and a visible one at 1, the second gives 1 and the first gives -1, as a hidden mark cannot be
// tapped or dragged.
int DataTab::_indexOf(const QString& id) const
{
    const auto& marks = _marks->marks();
    for (int i = 0; i < marks.size(); ++i) {
        if (marks[i].marker.id.id() == id && _marks->isVisible(marks[i].marker))
            return i;
    }
    return -1;
}

void DataTab::_onTapMark(const QString& id)
{
    const int index = _indexOf(id);
    if (index < 0)
        return;
    // A copy, so that the mark handed to the hook stays valid even if the list changes meanwhile.
    const FloorPlanMarkerWithInfo mark = _marks->marks().at(index);
    if (!mark.hasInfo())
        return;
    if (onMarkTapped)
        onMarkTapped(mark);
}

// Changes x and y on a copy and hands that back through updateMark(). Saving is left to
// _onReleased(), so the save is not awaited for each step of the drag.
void DataTab::_onDragged(const QString& id, QPointF percent)
{
    const int index = _indexOf(id);
    if (index < 0)
        return;
    FloorPlanMarkerWithInfo moved = _marks->marks().at(index);
    moved.marker.x = percent.x();
    moved.marker.y = percent.y();
    _marks->updateMark(index, moved);
}

// The id is taken by value because a coroutine may outlive the string that the signal passed by
// reference.
QCoro::Task<> DataTab::_onReleased(QString id)
{
    const int index = _indexOf(id);
    // This is the size of the picture as drawn, which can differ from the size of the box around
    // it. Nothing is saved when commitMark() returns an empty result.
    const QSizeF shown = _plan->geometry().picture().size();
    const auto toSave = _marks->commitMark(index, shown.width(), shown.height());
    if (toSave)
        co_await _marks->saveMarkerPosition(*toSave);
}

QCoro::Task<> DataTab::showAddActionSheet()
{
    const LifeGuard guard(this);
    const auto& t = l10n::AppL10n::of();
    // The order has to match the values of AddAction, since the chosen row number is compared with
    // them directly: row 0 binds a device, row 1 adds a point, row 2 creates a work order.
    const QStringList rows{t.boundDeviceTitle(), t.addMonitoringPoint(), t.workorderCreateTitle()};
    const QVariant chosen = co_await dialogsFor(this).openSheet(this, new ActionSheet(rows, t.cancel()), 0.5);
    const auto row = ActionSheet::rowOf(chosen, int(rows.size()));
    // No row comes back when the sheet is closed without a choice, and the tab may have gone while
    // it was open; both end the action here.
    if (!guard || !row)
        co_return;
    // This row returns early, without the reload of the marks that follows the other two, and so
    // the else branch below can only mean row 1.
    if (*row == int(AddAction::createWorkorder)) {
        co_await _openCreateWorkorder();
        co_return;
    }
    shell::ScreenInputs inputs;
    if (*row == int(AddAction::bindDevice)) {
        inputs.context = _project;
        co_await shell::screensFor(this).open(this, QStringLiteral("device_bind"), std::move(inputs));
    } else {
        inputs.context = PointEditorInputs{_project, std::nullopt};
        co_await shell::screensFor(this).open(this, QStringLiteral("monitoring_point_editor"), std::move(inputs));
    }
    // The guard is tested again because the second wait can outlive the tab just as the first one
    // can.
    if (!guard)
        co_return;
    // Whatever the screen returned: a cancelled bind may still have changed the plan.
    co_await _marks->loadMarks(_project.id);
}

// The new work order starts with the project's name as its title and a reference to the project,
// so it is linked from the start. The draft travels as JSON next to a null "workorderId". No guard
// is needed, as nothing of the tab is used after the wait.
QCoro::Task<> DataTab::_openCreateWorkorder()
{
    WorkorderSaveDraft draft;
    draft.title = _project.name;
    draft.description = QString();
    draft.workorderType = QStringLiteral("GENERAL");
    WorkorderRefSelection ref;
    ref.entityType = QStringLiteral("PROJECT");
    ref.id = _project.id.id();
    ref.title = _project.name;
    draft.refs.append(ref);
    shell::ScreenInputs inputs;
    inputs.json["workorderId"] = nullptr;
    inputs.json["draft"] = draft.toJson();
    co_await shell::screensFor(this).open(this, QStringLiteral("workorder_editor"), std::move(inputs));
}

// Loads the point first, because a mark gives only its id while the editor is handed the whole
// point. If that fails, a toast is shown and no editor opens.
QCoro::Task<> DataTab::editPoint(cloud::EntityId pointId)
{
    const LifeGuard guard(this);
    const auto point = co_await MonitoringPoint::loadPoint(pointId, _services.cloud());
    if (!guard)
        co_return;
    if (!point) {
        showToast(this, l10n::AppL10n::of().loadPointForEditFailed(), _services.clock());
        co_return;
    }
    shell::ScreenInputs inputs;
    // The filled second member makes the difference from the add sheet, which passes an empty one
    // for a new point to the same screen.
    inputs.context = PointEditorInputs{_project, *point};
    const auto saved =
        co_await shell::screensFor(this).open(this, QStringLiteral("monitoring_point_editor"), std::move(inputs));
    // Unlike the add sheet, this reloads the marks only after a true result, so leaving the editor
    // without saving loads nothing.
    if (guard && saved && saved->toBool())
        co_await _marks->loadMarks(_project.id);
}

// All the feature cards share this path, so each screen gets the same inputs: the project as the
// context, and its id and name as JSON.
void DataTab::_openFeature(const char* screen)
{
    shell::ScreenInputs inputs;
    inputs.context = _project;
    inputs.json["projectId"] = str(_project.id.id());
    inputs.json["name"] = str(_project.name);
    launch(shell::screensFor(this).open(this, QString::fromLatin1(screen), std::move(inputs)),
           QStringLiteral("project feature"));
}

}  // namespace client
