/*
 * Shows the references of one work order in three sections, by role, and lets the user add, remove
 * and open them. The page owns the state (detail, rights, the one expanded alarm id); redraw()
 * reads it, and _fill() rebuilds a section's body only when its new snapshot differs from the one
 * on screen. The constructor builds only the frame, so headings and rows appear with the first
 * redraw(). Taps and Remove clicks start coroutines that ask through sheets and dialogs; changes
 * end in _apply(), which hands the cloud call to the page's runAction(). A coroutine that needs
 * the widget after a wait checks its LifeGuard first.
 */
#include "ui/pages/workorder/workorder_detail_refs.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/l10n/gen/app_l10n.h"
#include "cloud/service/workorder_service.h"
#include "cloud/thingsboard_client.h"
#include "model/workorder_vocabulary.h"
#include "services/app_services.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/failure_report.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/toast.h"
#include "ui/device_home/open_cloud_instrument.h"
#include "ui/pages/alarm/alarm_card.h"
#include "ui/pages/workorder/workorder_detail_page.h"
#include "ui/pages/workorder/workorder_ref_selector_sheet.h"
#include "ui/pages/workorder/workorder_views.h"
#include "ui/shell/screen_factory.h"
#include "view_models/workorder/workorder_ref_open.h"
#include "view_models/workorder/workorder_ref_rules.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {
namespace {

const QColor kBrand(0x2e, 0x6b, 0xde);
const QColor kPlaceholder(0x86, 0x90, 0x9c);
const QColor kDanger(0xf5, 0x3f, 0x3f);
const QColor kIconInk(0x4e, 0x59, 0x69);

// A cell's row: the icon tile, then the texts; the chevron and Remove at the right.
constexpr int kTile = 28;
// Used both as the painted size of the chevron and as the space paintEvent() takes from the texts
// for it.
constexpr int kChevron = 16;
// Shared by the layout margins in the constructor and the coordinates in paintEvent(); the two
// must agree, since the painted parts are unknown to the layout.
constexpr int kCellPad = 8;
// 28 + 10 = 38: the texts start 10 pixels after the icon tile.
constexpr int kRowTextX = kTile + 10;

// The order here is the order of the sections on screen, from top to bottom.
const char* const kRoles[] = {kWorkorderRoleAssignee, kWorkorderRoleRelated, kWorkorderRoleCollaborator};

QLabel* plainLabel(QWidget* parent, const QColor& ink)
{
    auto* label = new QLabel(parent);
    // By default a QLabel guesses the format and would render a text that looks like HTML as
    // markup.
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ink);
    label->setPalette(palette);
    return label;
}

// The entity's icon on a small rounded grey square, painted once per type.
QPixmap iconTile(const QString& entityType)
{
    // The pixmap has 56 x 56 real pixels but counts as 28 x 28 in drawing, so it stays sharp on
    // high-density screens.
    const qreal ratio = 2;
    QPixmap tile(QSize(28, 28) * ratio);
    tile.setDevicePixelRatio(ratio);
    // A new QPixmap holds undefined pixels; without this the corners outside the rounded square
    // would show them.
    tile.fill(Qt::transparent);
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf2, 0xf3, 0xf5));
    p.drawRoundedRect(QRectF(0, 0, 28, 28), 6, 6);
    // The 16-pixel icon is centred in the 28-pixel tile: (28 - 16) / 2 = 6.
    p.drawPixmap(QPointF(6, 6), workorderEntityPixmap(entityType, 16, kIconInk));
    return tile;
}

// Anything but "up" and "down" gives the right-pointing chevron.
Glyph chevronGlyph(const QString& direction)
{
    if (direction == QLatin1String("up"))
        return Glyph::chevronUp;
    return direction == QLatin1String("down") ? Glyph::chevronDown : Glyph::chevronRight;
}

// A free coroutine with its own copies of the id and the request: they live in its frame until the
// call ends. Written as a coroutine lambda, it would read its captures from a closure that may be
// gone by the time it resumes. The client is held by reference and must outlive the call.
QCoro::Task<> applyRefAction(cloud::ThingsboardClient& cloud, QString id, cloud::WorkorderRefActionRequest request)
{
    (void)co_await cloud.getWorkorderService().applyRefAction(std::move(id), std::move(request));
}

// The opened screen gets the whole project as its context, and the id and name once more in the
// JSON inputs.
void putProject(shell::ScreenInputs& inputs, const ProjectInfo& project)
{
    inputs.context = project;
    inputs.json["projectId"] = str(project.id.id());
    inputs.json["name"] = str(project.name);
}

}  // namespace

// ---- a cell ---------------------------------------------------------------------------------

bool WorkorderRefCell::Look::sameAs(const Look& other) const
{
    // Icons are compared by cache key, not by pixels. Copies of one pixmap share the key, so this
    // works because the sections take their icons from a cache; a freshly painted twin would count
    // as different. The chevron's pixmap is left out because it follows from the chevron's name.
    return title == other.title && subtitle == other.subtitle && chevron == other.chevron
           && removable == other.removable && divider == other.divider && icon.cacheKey() == other.icon.cacheKey();
}

// The icon, the two texts and the chevron are painted by the cell: a long list of
// references then costs one widget a row, and a Remove button where the user manages.
WorkorderRefCell::WorkorderRefCell(cloud::WorkorderEntityRef ref, const Look& look, QWidget* parent)
    : QWidget(parent), _ref(std::move(ref)), _look(look)
{
    setObjectName(QStringLiteral("workorderRefCell"));
    auto* column = new QVBoxLayout(this);
    // With a divider the bottom margin is 8 + 9 = 17: 8 pixels of air, the 1-pixel line, 8 pixels
    // of air. paintEvent() draws the line at height() - 9, which falls exactly in that gap.
    column->setContentsMargins(0, kCellPad, 0, kCellPad + (look.divider ? kCellPad + 1 : 0));
    column->setSpacing(kCellPad);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(kRowTextX, 0, 0, 0);
    row->setSpacing(10);
    const QFontMetrics metrics(font());
    // The same formula as in paintEvent(); change both together. With a line spacing of 16, a
    // title alone gives max(28, 18) = 28, and a title with subtitle gives max(28, 34) = 34.
    const int rowHeight = std::max(kTile, metrics.lineSpacing() * (look.subtitle.isEmpty() ? 1 : 2) + 2);
    // The texts are painted, not laid out, so the stretch stands in for them and pushes the Remove
    // button to the right edge.
    row->addStretch(1);
    if (look.removable) {
        _remove = new QToolButton(this);
        _remove->setObjectName(QStringLiteral("workorderRefRemove"));
        _remove->setAutoRaise(true);
        _remove->setIcon(glyphIcon(Glyph::trash, 16, kDanger));
        _remove->setToolTip(l10n::AppL10n::of().workorderRemove());
        connect(_remove, &QToolButton::clicked, this, &WorkorderRefCell::removeAsked);
        row->addWidget(_remove, 0, Qt::AlignVCenter);
    }
    // Gives the row its height even without a button; the layout knows nothing of the painted icon
    // and texts and would otherwise collapse.
    row->addStrut(rowHeight);
    column->addLayout(row);
    if (!_look.chevron.isEmpty())
        setCursor(Qt::PointingHandCursor);
    // Screen readers cannot see painted text, so title and subtitle are also given as accessible
    // texts.
    setAccessibleName(look.title);
    setAccessibleDescription(look.subtitle);
}

// Works from the right edge inwards: the Remove button, then the chevron, each with a gap of 10,
// and the texts get what is left. In a cell 300 wide with a chevron and no button, the chevron
// starts at 284, the texts end at 274 and get 274 - 38 = 236 pixels before they are elided.
void WorkorderRefCell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFontMetrics metrics(font());
    const int rowHeight = std::max(kTile, metrics.lineSpacing() * (_look.subtitle.isEmpty() ? 1 : 2) + 2);
    const int top = kCellPad;
    p.drawPixmap(QPoint(0, top + (rowHeight - kTile) / 2), _look.icon);
    int right = width();
    if (_remove)
        right = _remove->geometry().left() - 10;
    if (!_look.chevron.isEmpty()) {
        right -= kChevron;
        p.drawPixmap(QPoint(right, top + (rowHeight - kChevron) / 2), _look.chevronIcon);
        right -= 10;
    }
    // Keeps the width positive when the cell is narrower than its icon, button and chevron.
    const int textWidth = std::max(right - kRowTextX, 1);
    const int textsHeight = metrics.lineSpacing() * (_look.subtitle.isEmpty() ? 1 : 2) + (_look.subtitle.isEmpty() ? 0 : 2);
    // drawText() takes the baseline, hence the ascent. The block of texts is centred in the row:
    // with a line spacing of 16, a lone title in a 28-pixel row starts (28 - 16) / 2 = 6 below the
    // row's top.
    int y = top + (rowHeight - textsHeight) / 2 + metrics.ascent();
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(kRowTextX, y, metrics.elidedText(_look.title, Qt::ElideRight, textWidth));
    if (!_look.subtitle.isEmpty()) {
        p.setPen(kPlaceholder);
        p.drawText(kRowTextX, y + metrics.lineSpacing() + 2, metrics.elidedText(_look.subtitle, Qt::ElideRight, textWidth));
    }
    if (_look.divider) {
        p.setPen(QColor(0xe5, 0xe6, 0xeb));
        // Measured from the bottom of the cell, not from the row, so the line stays below an open
        // alarm card of whatever height.
        p.drawLine(0, height() - kCellPad - 1, width(), height() - kCellPad - 1);
    }
}

void WorkorderRefCell::showAlarmCard(AlarmCard* card)
{
    _alarm = card;
    card->setParent(this);
    // Under the row, above the divider.
    static_cast<QVBoxLayout*>(layout())->addWidget(card);
}

// A press on a cell without a chevron, or with another button, is left unaccepted and goes on to
// the parent widget.
void WorkorderRefCell::mousePressEvent(QMouseEvent* event)
{
    // Taken, so the release comes back here.
    event->setAccepted(!_look.chevron.isEmpty() && event->button() == Qt::LeftButton);
}

void WorkorderRefCell::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the cell does not count, so the user can still cancel a press by dragging
    // off it.
    if (event->button() == Qt::LeftButton && !_look.chevron.isEmpty() && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    // The cell still exists here because _cell() connects tapped as a queued signal; a direct slot
    // that redrew the sections could already have deleted it.
    QWidget::mouseReleaseEvent(event);
}

// ---- the sections ---------------------------------------------------------------------------

WorkorderRefSections::WorkorderRefSections(AppServices& services, WorkorderDetailPage& page, QWidget* parent)
    : QWidget(parent), _services(services), _page(page)
{
    setObjectName(QStringLiteral("workorderReferences"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const char* code : kRoles) {
        Section section;
        section.role = QString::fromLatin1(code);
        auto* divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: #E5E6EB;"));
        column->addWidget(divider);
        section.box = new QWidget(this);
        section.box->setObjectName(QStringLiteral("workorderRefSection"));
        section.box->setProperty("role", section.role);
        section.column = new QVBoxLayout(section.box);
        section.column->setContentsMargins(0, 0, 0, 0);
        section.column->setSpacing(4);
        auto* heading = new QHBoxLayout;
        // The collaborators section folds, so its heading is a button. A section has either
        // `toggle` or `title`, and redraw() and headingText() rely on that split.
        if (section.role == QLatin1String(kWorkorderRoleCollaborator)) {
            section.toggle = new QPushButton(section.box);
            section.toggle->setObjectName(QStringLiteral("workorderCollaboratorsToggle"));
            section.toggle->setFlat(true);
            section.toggle->setCursor(Qt::PointingHandCursor);
            // Puts the button's icon, the fold chevron, to the right of its text.
            section.toggle->setLayoutDirection(Qt::RightToLeft);
            QFont semiBold = section.toggle->font();
            semiBold.setWeight(QFont::DemiBold);
            section.toggle->setFont(semiBold);
            connect(section.toggle, &QPushButton::clicked, this, &WorkorderRefSections::toggleCollaborators);
            heading->addWidget(section.toggle);
            heading->addStretch(1);
        } else {
            section.title = plainLabel(section.box, palette().color(QPalette::WindowText));
            QFont semiBold = section.title->font();
            semiBold.setWeight(QFont::DemiBold);
            section.title->setFont(semiBold);
            heading->addWidget(section.title, 1);
        }
        section.add = new QPushButton(glyphIcon(Glyph::plus, 14, kBrand), QString(), section.box);
        section.add->setObjectName(QStringLiteral("workorderRefAdd"));
        section.add->setFlat(true);
        section.add->setCursor(Qt::PointingHandCursor);
        heading->addWidget(section.add);
        section.column->addLayout(heading);
        column->addWidget(section.box);
        // Copied for the click handler, which outlives the loop's local `section`.
        const QString role = section.role;
        // The excluded ids are computed at the click, from the detail as it is then, not as it was
        // when the section was built.
        connect(section.add, &QPushButton::clicked, this, [this, role] {
            if (role == QLatin1String(kWorkorderRoleAssignee))
                launch(addRef(QStringLiteral("USER"), workorderExcludedAssigneeIds(_page.detail()), role),
                       QStringLiteral("add an assignee"));
            else if (role == QLatin1String(kWorkorderRoleCollaborator))
                launch(addRef(QStringLiteral("USER"), workorderExcludedCollaboratorIds(_page.detail()), role),
                       QStringLiteral("add a collaborator"));
            else
                launch(showRelatedRefSheet(), QStringLiteral("add a related entity"));
        });
        // Stored by value, so the section must be complete by now; later changes to the local
        // would not reach the list.
        _sections.append(section);
    }
    // Paints the tiles of the known types ahead; _look() adds a tile for another type when it
    // first meets one.
    for (const QString& type : workorderSelectableEntityTypes() + QStringList{QStringLiteral("USER")})
        _icons.insert(type, iconTile(type));
}

void WorkorderRefSections::changeEvent(QEvent* event)
{
    // Headings and Add buttons get their texts in redraw(), and the rows' translated subtitles are
    // part of the snapshot, so a redraw is enough to follow the language.
    if (event->type() == QEvent::LanguageChange)
        redraw();
    QWidget::changeEvent(event);
}

// The result points into _sections and must not be kept across a change to that list. Null for an
// unknown role.
const WorkorderRefSections::Section* WorkorderRefSections::_section(const QString& role) const
{
    for (const Section& section : _sections) {
        if (section.role == role)
            return &section;
    }
    return nullptr;
}

// Empty for an unknown role, and also before the first redraw(), which sets the texts.
QString WorkorderRefSections::headingText(const QString& role) const
{
    const Section* section = _section(role);
    if (!section)
        return {};
    return section->toggle ? section->toggle->text() : section->title->text();
}

QPushButton* WorkorderRefSections::addButton(const QString& role) const
{
    const Section* section = _section(role);
    // Null when the user may not manage this role. isHidden() reads the button's own flag, so the
    // answer does not depend on the page being on screen.
    return section && !section->add->isHidden() ? section->add : nullptr;
}

// Empty for an unknown role, a section not drawn yet and a folded one. Only direct children of the
// body are searched, since _fill() places the cells there.
QList<WorkorderRefCell*> WorkorderRefSections::cells(const QString& role) const
{
    const Section* section = _section(role);
    if (!section || !section->body || section->body->isHidden())
        return {};
    return section->body->findChildren<WorkorderRefCell*>(QString(), Qt::FindDirectChildrenOnly);
}

bool WorkorderRefSections::showsNoRelations(const QString& role) const
{
    const Section* section = _section(role);
    if (!section || !section->body || section->body->isHidden())
        return false;
    // _fill() creates this label only for an open section without references, so finding it is the
    // whole test.
    const auto* empty = section->body->findChild<QLabel*>(QStringLiteral("workorderNoRelations"));
    return empty != nullptr;
}

void WorkorderRefSections::toggleCollaborators()
{
    _collaboratorsExpanded = !_collaboratorsExpanded;
    redraw();
}

void WorkorderRefSections::redraw()
{
    const auto& t = l10n::AppL10n::of();
    const WorkorderRights rights = _page.rights();
    for (Section& section : _sections) {
        // This default holds for the related entities; the two roles for people replace it with
        // their own right.
        bool manage = rights.canAct;
        bool open = true;
        if (section.role == QLatin1String(kWorkorderRoleAssignee)) {
            manage = rights.canManageAssignees;
            section.title->setText(t.workorderAssignees());
            section.add->setText(t.workorderAddAssignee());
        } else if (section.role == QLatin1String(kWorkorderRoleCollaborator)) {
            manage = rights.canManageCollaborators;
            open = _collaboratorsExpanded;
            // Counted from the detail rather than from the cells, so the number is also right
            // while the section is folded and has none.
            const qsizetype count = workorderRefsOfRole(_page.detail(), section.role).size();
            section.toggle->setText(t.workorderCollaborators() + QStringLiteral(" (") + QString::number(count)
                                    + QLatin1Char(')'));
            section.toggle->setIcon(glyphIcon(open ? Glyph::chevronUp : Glyph::chevronDown, 16, kPlaceholder));
            section.add->setText(t.workorderAddCollaborator());
        } else {
            section.title->setText(t.workorderRelatedEntities());
            section.add->setText(t.workorderAddRelation());
        }
        section.add->setVisible(manage);
        _fill(section, manage, open);
    }
}

// Decides whether _fill() may keep the widgets on screen.
bool WorkorderRefSections::Shown::sameAs(const Shown& other) const
{
    // An open alarm card shows what the last load brought: it is always drawn anew.
    if (alarmOpen || other.alarmOpen || open != other.open || emptyText != other.emptyText
        || cells.size() != other.cells.size())
        return false;
    // Compared by position, so a mere change of order also rebuilds the rows. The reference counts
    // besides the look because each cell's handlers carry their own copy of it: two rows can look
    // alike and still act on different entities.
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const auto& [ref, look] = cells[i];
        const auto& [otherRef, otherLook] = other.cells[i];
        if (ref.refRole != otherRef.refRole || ref.entityType != otherRef.entityType
            || ref.entityId != otherRef.entityId || !look.sameAs(otherLook))
            return false;
    }
    return true;
}

// Describes first what the section should show, then builds widgets only if that differs from what
// it shows now. Repeated redraws after an unchanged reload therefore cost no new widgets, unless
// an alarm card is open. A folded section gets an empty snapshot.
void WorkorderRefSections::_fill(Section& section, bool manage, bool open)
{
    Shown shown;
    shown.open = open;
    const QList<cloud::WorkorderEntityRef> refs = workorderRefsOfRole(_page.detail(), section.role);
    if (open) {
        if (refs.isEmpty())
            shown.emptyText = l10n::AppL10n::of().workorderNoRelations();
        const std::optional<QString>& expanded = _page.expandedAlarmId();
        for (qsizetype i = 0; i < refs.size(); ++i) {
            const cloud::WorkorderEntityRef& ref = refs[i];
            // The expanded id was trimmed in openRefTarget() before it was stored, so the
            // reference's id is trimmed here as well; otherwise " a1" would not match "a1" and its
            // card would stay closed.
            const bool alarmOpen = expanded && ref.entityType == QLatin1String("ALARM")
                                   && canOpenWorkorderRef(_page.detail(), ref) && *expanded == ref.entityId.trimmed();
            shown.alarmOpen = shown.alarmOpen || alarmOpen;
            // A divider goes between rows, not after the last: of three references, rows 0 and 1
            // get one, and for row 2 the test 2 + 1 < 3 fails.
            shown.cells.append({ref, _look(ref, manage, i + 1 < refs.size(), alarmOpen)});
        }
    }
    // Before the first fill there is no snapshot, so the body is then built in any case.
    if (section.shown && section.shown->sameAs(shown))
        return;

    auto* body = new QWidget(section.box);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!shown.emptyText.isEmpty()) {
        QLabel* empty = plainLabel(body, kPlaceholder);
        empty->setObjectName(QStringLiteral("workorderNoRelations"));
        empty->setText(shown.emptyText);
        column->addWidget(empty);
    }
    // The snapshot keeps no flag per row for the open alarm; the "up" chevron tells it, which
    // _look() gives to an open alarm alone.
    for (const auto& [ref, look] : shown.cells)
        column->addWidget(_cell(ref, look, look.chevron == QLatin1String("up"), body));
    // Deletes the old cells at once, and the layout drops the deleted body by itself. This is why
    // a cell's signals must be queued: a direct slot could delete the cell that is still emitting.
    // On the first fill there is nothing to delete.
    delete section.body;
    section.body = body;
    section.column->addWidget(body);
    // A new child widget counts as hidden until it is shown, and cells() and showsNoRelations()
    // read that flag, so it is set explicitly both ways.
    body->setVisible(open);
    // Moved only now, because the loop above still reads the cells.
    section.shown = std::move(shown);
}

WorkorderRefCell::Look WorkorderRefSections::_look(const cloud::WorkorderEntityRef& ref, bool manage, bool divider,
                                                   bool alarmOpen)
{
    const WorkorderDetailLookups lookups = _page.lookups();
    // An empty chevron is the sign of a reference that cannot be opened: the cell then paints
    // none, keeps the normal cursor and ignores presses, and _cell() connects no tap.
    const bool opens = canOpenWorkorderRef(_page.detail(), ref);
    WorkorderRefCell::Look look;
    look.title = lookups.entityDisplayTitle(ref.entityType, ref.entityId);
    look.subtitle = workorderRefCellSubtitle(l10n::AppL10n::of(), lookups, ref);
    // Painting each type once saves work and also keeps the cache keys equal, without which
    // Look::sameAs() would report a change at every redraw.
    if (!_icons.contains(ref.entityType))
        _icons.insert(ref.entityType, iconTile(ref.entityType));
    look.icon = _icons.value(ref.entityType);
    if (opens) {
        const bool alarm = ref.entityType == QLatin1String("ALARM");
        // An alarm unfolds in place, so it points down when closed and up when open; other
        // references lead to another screen and point right.
        look.chevron = alarm ? (alarmOpen ? QStringLiteral("up") : QStringLiteral("down")) : QStringLiteral("right");
        if (!_chevrons.contains(look.chevron))
            _chevrons.insert(look.chevron, glyphPixmap(chevronGlyph(look.chevron), kChevron, kPlaceholder));
        look.chevronIcon = _chevrons.value(look.chevron);
    }
    look.removable = manage;
    look.divider = divider;
    return look;
}

WorkorderRefCell* WorkorderRefSections::_cell(const cloud::WorkorderEntityRef& ref, const WorkorderRefCell::Look& look,
                                              bool alarmOpen, QWidget* parent)
{
    auto* cell = new WorkorderRefCell(ref, look, parent);
    // Queued: what they start may redraw the sections, and with them this cell.
    if (!look.chevron.isEmpty())
        connect(
            cell, &WorkorderRefCell::tapped, this,
            [this, ref] { launch(openRefTarget(ref), QStringLiteral("open a work-order reference")); },
            Qt::QueuedConnection);
    connect(
        cell, &WorkorderRefCell::removeAsked, this,
        [this, ref] { launch(removeRef(ref), QStringLiteral("remove a work-order reference")); }, Qt::QueuedConnection);
    if (alarmOpen) {
        // If the lookup finds no such alarm, the row stays without a card.
        if (const std::optional<cloud::AlarmInfo> info = _page.lookups().relatedAlarmById(ref.entityId)) {
            AlarmCard::Options options;
            options.margin = QMargins();
            options.showActions = false;
            cell->showAlarmCard(new AlarmCard(_services, *info, std::move(options), cell));
        }
    }
    return cell;
}

// ---- changes --------------------------------------------------------------------------------

QCoro::Task<> WorkorderRefSections::removeRef(cloud::WorkorderEntityRef ref)
{
    // The page may close while the dialog is open. After the wait, the guard must be checked
    // before any member is touched.
    const LifeGuard guard(this);
    ConfirmRequest ask;
    ask.retranslate = [](ConfirmRequest& request) {
        const auto& t = l10n::AppL10n::of();
        request.title = t.workorderRemoveRefTitle();
        request.message = t.workorderRemoveRefText();
        request.cancelText = t.cancel();
        request.confirmText = t.workorderRemove();
    };
    // Called by hand once to fill in the first texts; the function stays in the request, so the
    // texts can be set again in another language.
    ask.retranslate(ask);
    ask.danger = true;
    const bool yes = co_await dialogsFor(this).confirm(this, std::move(ask));
    if (!guard || !yes)
        co_return;
    // The role comes from the reference itself: the same person may appear under several roles,
    // and only this one is to be removed.
    co_await _apply(QStringLiteral("REMOVE"), ref.refRole, ref.entityType, ref.entityId);
}

QCoro::Task<std::optional<WorkorderRefSelection>> WorkorderRefSections::_select(QString entityType,
                                                                                std::optional<QString> projectId,
                                                                                QStringList excludedIds)
{
    WorkorderRefScope scope;
    scope.entityType = std::move(entityType);
    scope.projectId = std::move(projectId);
    scope.excludedIds = QSet<QString>(excludedIds.cbegin(), excludedIds.cend());
    auto* sheet = new WorkorderRefSelectorSheet(_services, std::move(scope));
    // Nothing of this object is used after the wait, so there is no guard here; the callers check
    // theirs before they go on.
    const QVariant closed = co_await dialogsFor(this).openSheet(this, sheet, 1.0);
    co_return WorkorderRefSelectorSheet::selectionOf(closed);
}

QCoro::Task<bool> WorkorderRefSections::_confirmAdd(QString role, WorkorderRefSelection chosen)
{
    ConfirmRequest ask;
    // Role and choice are captured by copy, since the function travels with the request and may be
    // called again after this scope has moved on.
    ask.retranslate = [role, chosen](ConfirmRequest& request) {
        const auto& t = l10n::AppL10n::of();
        request.title = workorderAddRefTitle(t, role);
        request.message = workorderAddRefText(t, chosen.entityType, chosen.title, chosen.id);
        request.cancelText = t.cancel();
        request.confirmText = t.confirm();
    };
    ask.retranslate(ask);
    co_return co_await dialogsFor(this).confirm(this, std::move(ask));
}

// Two steps, either of which can end it without a change: pick an entity, then confirm it. The
// type and role are copied into the helpers, not moved, because _apply() needs them at the end.
QCoro::Task<> WorkorderRefSections::addRef(QString entityType, QStringList excludedIds, QString role)
{
    const LifeGuard guard(this);
    const std::optional<WorkorderRefSelection> chosen = co_await _select(entityType, std::nullopt, excludedIds);
    if (!guard || !chosen)
        co_return;
    const bool yes = co_await _confirmAdd(role, *chosen);
    if (!guard || !yes)
        co_return;
    co_await _apply(QStringLiteral("ADD"), role, entityType, chosen->id);
}

QCoro::Task<> WorkorderRefSections::showRelatedRefSheet()
{
    const LifeGuard guard(this);
    const QVariant closed =
        co_await dialogsFor(this).openSheet(this, WorkorderEntityTypeSelectorSheet::create(), kSheetHeightCap);
    if (!guard)
        co_return;
    const std::optional<QString> type = WorkorderCodeSheet::codeOf(closed);
    if (!type)
        co_return;
    // Points and alarms are chosen within a project, so that path asks for the project first. The
    // other types go straight to their selector, without those already related.
    if (*type == QLatin1String("POINT") || *type == QLatin1String("ALARM"))
        co_await addProjectScopedRef(*type);
    else
        co_await addRef(*type, workorderRelatedEntityIds(_page.detail(), *type), QString::fromLatin1(kWorkorderRoleRelated));
}

QCoro::Task<> WorkorderRefSections::addProjectScopedRef(QString entityType)
{
    const LifeGuard guard(this);
    const std::optional<WorkorderRefSelection> project =
        co_await _select(QStringLiteral("PROJECT"), std::nullopt, QStringList());
    // Besides a closed page or a dismissed sheet, a detail without a work order id also ends it
    // here: there would be nothing to attach the entity to.
    if (!guard || !project || _page.detail().workorder.id.isEmpty())
        co_return;
    // The second sheet is limited to the chosen project. The excluded ids are read only now, so a
    // reload during the first sheet is taken into account.
    const std::optional<WorkorderRefSelection> chosen =
        co_await _select(entityType, project->id, workorderRelatedEntityIds(_page.detail(), entityType));
    if (!guard || !chosen)
        co_return;
    const QString related = QString::fromLatin1(kWorkorderRoleRelated);
    const bool yes = co_await _confirmAdd(related, *chosen);
    if (!guard || !yes)
        co_return;
    co_await _apply(QStringLiteral("ADD"), related, entityType, chosen->id);
}

// The common end of every add and remove. runAction() shows the outcome and reloads after a
// success, so the lists on screen change through the new detail and are not edited here.
QCoro::Task<> WorkorderRefSections::_apply(QString op, QString role, QString entityType, QString entityId)
{
    cloud::WorkorderRefActionRequest request;
    request.op = std::move(op);
    request.refRole = std::move(role);
    request.entityType = std::move(entityType);
    request.entityId = std::move(entityId);
    cloud::ThingsboardClient& cloud = _services.cloud();
    // The id and request are captured by copy, so the action stays valid after this function's
    // locals are gone. It is a plain lambda that only starts the coroutine, which takes copies of
    // its own.
    WorkorderDetailPage::Action action = [&cloud, id = _page.detail().workorder.id, request] {
        return applyRefAction(cloud, id, request);
    };
    (void)co_await _page.runAction(std::move(action));
}

// ---- opening --------------------------------------------------------------------------------

void WorkorderRefSections::_toggleAlarm(const QString& id)
{
    // An alarm that the detail does not hold has no card to show, so the tap does nothing.
    if (!workorderRelatedAlarm(_page.detail(), id))
        return;
    const std::optional<QString>& expanded = _page.expandedAlarmId();
    // The page keeps a single id, so at most one alarm is expanded: with "a1" open, tapping "a1"
    // closes it, and tapping "a2" closes "a1" and opens "a2". `expanded` refers to the page's own
    // field and changes with this call.
    _page.setExpandedAlarmId(expanded && *expanded == id ? std::nullopt : std::optional<QString>(id));
    redraw();
}

void WorkorderRefSections::_logNavigationFailure(const cloud::WorkorderEntityRef& ref, const std::exception& error)
{
    // The two-argument arg() replaces both places in one pass, so an id that itself contains a
    // "%1" is not substituted again.
    logFailure(QStringLiteral("跳转工单关联实体失败(%1:%2): ").arg(ref.entityType, ref.entityId.trimmed()), error,
               WithStack::yes);
}

QCoro::Task<> WorkorderRefSections::openRefTarget(cloud::WorkorderEntityRef ref)
{
    // Checked again although only openable cells are connected: the tap arrives queued with a copy
    // of the reference, and the detail may have been reloaded since the cell was built.
    if (!canOpenWorkorderRef(_page.detail(), ref))
        co_return;
    const LifeGuard guard(this);
    const QString id = ref.entityId.trimmed();
    // Refers to the coroutine's own copy of the reference, so it stays valid across the waits
    // below.
    const QString& type = ref.entityType;
    if (type == QLatin1String("ALARM")) {
        _toggleAlarm(id);
        co_return;
    }
    if (type == QLatin1String("DEVICE")) {
        co_await _openDevice(id);
        co_return;
    }
    if (type != QLatin1String("PROJECT") && type != QLatin1String("POINT"))
        co_return;
    cloud::ThingsboardClient& cloud = _services.cloud();
    QString failure;
    // Stays empty unless everything loaded, so half-filled inputs cannot reach a screen.
    std::optional<shell::ScreenInputs> push;
    try {
        shell::ScreenInputs inputs;
        if (type == QLatin1String("PROJECT")) {
            putProject(inputs, co_await ProjectInfo::queryById(cloud, cloud::AssetId(id)));
        } else {
            // A point carries no project of its own here, so its project is looked up through the
            // detail; the screen then gets that project plus a list with this one point.
            putProject(inputs, co_await loadWorkorderProjectForEntity(cloud, _page.detail(), id));
            client::Json points = client::Json::array();
            points.push_back(str(id));
            inputs.json["pointIds"] = std::move(points);
        }
        push = std::move(inputs);
    } catch (const Cancelled&) {
        // A cancelled load is no failure: it passes on without a log entry or a toast. This
        // handler must stand before the general one, which could otherwise catch it first.
        throw;
    } catch (const std::exception& e) {
        _logNavigationFailure(ref, e);
        failure = failureToastText(l10n::AppL10n::of().cloudInstrumentOpenFailed(), e);
    }
    if (!guard)
        co_return;
    // Empty inputs mean that the load threw, and `failure` then holds the text for the toast. It
    // is shown here, after the guard check, because the toast needs this widget.
    if (!push) {
        showToast(this, failure, _services.clock());
        co_return;
    }
    const QString screen = type == QLatin1String("PROJECT") ? QStringLiteral("project_detail")
                                                            : QStringLiteral("point_detail");
    (void)co_await shell::screensFor(this).open(this, screen, std::move(*push));
}

QCoro::Task<> WorkorderRefSections::_openDevice(QString id)
{
    const LifeGuard guard(this);
    const auto& t = l10n::AppL10n::of();
    // Without an id there is nothing to load, so the user is told at once and no request is sent.
    if (id.isEmpty()) {
        showToast(this, t.cloudInstrumentUnknown(), _services.clock());
        co_return;
    }
    // Built only so that a failure is logged in the same form as for the other types.
    cloud::WorkorderEntityRef ref;
    ref.entityType = QStringLiteral("DEVICE");
    ref.entityId = id;
    std::optional<CloudInstrument> instrument;
    QString failure;
    try {
        instrument = co_await loadWorkorderDeviceInstrument(_services.cloud(), id);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        _logNavigationFailure(ref, e);
        failure = failureToastText(t.cloudInstrumentOpenFailed(), e);
    }
    if (!guard)
        co_return;
    if (!instrument) {
        showToast(this, failure, _services.clock());
        co_return;
    }
    // The load succeeded, but an instrument without a serial cannot be opened; it gets the same
    // message as a missing id, not the failure text.
    if (instrument->serial.isEmpty()) {
        showToast(this, t.cloudInstrumentUnknown(), _services.clock());
        co_return;
    }
    // The saved row keeps its name: only a new row is named here.
    co_await openCloudInstrument(this, _services, std::move(*instrument), SavedRowMode::keepName,
                                 QStringLiteral("跳转工单关联实体失败(DEVICE:%1): ").arg(id));
}

}  // namespace client
