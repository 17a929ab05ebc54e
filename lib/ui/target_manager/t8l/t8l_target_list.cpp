/*
 * Shows the rows of a TargetListRows model as cards and turns taps on them into questions, editor
 * sessions and events. The search text goes into the model, and its rowsChanged signal comes back
 * to _rebuild, which replaces the cards as a whole. The operations do not touch the cards: they go
 * to the target holder, the view-model or the editor. Their answers come later, when the list may
 * be gone, so the callbacks carry copies and guarded pointers.
 */
#include "ui/target_manager/t8l/t8l_target_list.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "base/log.h"
#include "instrument/rpc/wy_api_client.h"
#include "services/app_services.h"
#include "services/latest_picture.h"
#include "state/target_bloc.h"
#include "state/wy_device_bloc.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/glyph_icon.h"
#include "ui/target_manager/t8l/t8l_pictures.h"
#include "ui/target_manager/target_editor.h"
#include "ui/target_manager/widgets/drop_later.h"
#include "ui/target_manager/widgets/target_list_frame.h"
#include "ui/target_manager/widgets/target_list_scroll.h"
#include "view_models/target_list_view_model.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace client {
namespace {

// Shared by scrollToEnd and the reveal after a creation, so both use the same animation name on
// this list.
const QString kScrollAnimation = QStringLiteral("t8lScrollToEnd");

}  // namespace

T8LTargetList::T8LTargetList(Sources sources, QWidget* parent) : QScrollArea(parent), _sources(sources)
{
    _rows = new TargetListRows(sources.targets, sources.device, sources.services.clock(), this);
    QWidget* content = nullptr;
    QVBoxLayout* column = setUpTargetList(this, QStringLiteral("t8lTargetList"), content);

    _search = addTargetSearch(column, content, QStringLiteral("t8lSearch"));
    connect(_search, &QLineEdit::textChanged, _rows, &TargetListRows::setSearchText);

    _empty = new QWidget(content);
    _empty->setObjectName(QStringLiteral("t8lEmpty"));
    auto* emptyColumn = new QVBoxLayout(_empty);
    emptyColumn->addStretch(1);
    const QColor grey = palette().color(QPalette::PlaceholderText);
    auto* radar = new QLabel(_empty);
    radar->setObjectName(QStringLiteral("t8lRadar"));
    radar->setPixmap(glyphPixmap(Glyph::radar, 48, grey));
    emptyColumn->addWidget(radar, 0, Qt::AlignHCenter);
    auto* note = new QLabel(_empty);
    note->setTextFormat(Qt::PlainText);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(grey.name()));
    l10n::liveText(note, &QLabel::setText, &l10n::AppL10n::m7mNoTarget);
    emptyColumn->addWidget(note, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    column->addWidget(_empty, 1);

    _cardColumn = addCardColumn(column);
    setWidget(content);

    // Hooked up last: _rebuild uses _empty, _search and _cardColumn, which have no value until the
    // lines above have set them.
    connect(_rows, &TargetListRows::rowsChanged, this, &T8LTargetList::_rebuild);
    // The cards are built in the language of the moment.
    l10n::followLanguage(this, [this] { _rebuild(); });
}

// The id stays empty here. _create relies on that convention: a saved target whose id is still
// empty counts as having nothing to select.
Target T8LTargetList::newTarget(qint64 cameraId)
{
    Target target = Target::create(QString(), DisplayRect{295, 215, 345, 265}, QString());
    target.cameraId = cameraId;
    target.targetModel = QStringLiteral("J240");
    target.actualMeasureDistance = 50.0;
    target.heightDiff = 0.0;
    target.skipMeasurement = false;
    target.basePoint = false;
    target.selfAdaption = false;
    return target;
}

void T8LTargetList::_rebuild()
{
    // Counted before the early return, so a rebuild that ends with no cards counts too.
    ++_cardBuilds;
    dropAllLater(_cards);
    // Asks about the holder's targets, not the visible rows. With five targets and a search text
    // that matches none, the search field stays so that the text can be changed, the radar note
    // stays hidden and no card is built.
    const bool any = _rows->hasTargets();
    _empty->setVisible(!any);
    _search->setVisible(any);
    if (!any)
        return;
    // One set of callbacks serves all the cards, since each callback receives the target it is
    // about. Capturing `this` is fine here because the cards sit inside the list's own content
    // widget.
    T8LTargetCard::Actions actions;
    actions.onTap = [this](const Target& t) { _select(t); };
    actions.onReferencePoint = [this](const Target& t) { _askReferencePoint(t); };
    actions.onSetting = [this](const Target& t) { _edit(t); };
    actions.onInitialize = [this](const Target& t) { _askInitialize(t); };
    actions.onDelete = [this](const Target& t) { _askDelete(t); };
    for (const TargetListRow& row : _rows->rows()) {
        auto* card = new T8LTargetCard(row, _sources.services.clock(), actions, widget());
        _cardColumn->addWidget(card);
        _cards.append(card);
    }
}

void T8LTargetList::_select(const Target& target)
{
    debugLog(QStringLiteral("选中标靶: ") + target.targetId);
    _sources.targets.add(TargetSelected{target.targetId});
}

void T8LTargetList::_askReferencePoint(const Target& target)
{
    const auto& t = l10n::AppL10n::of();
    // Fixed when the question opens, so the answer does what the text asked: for a reference point
    // the question is about unsetting and the event carries false. The callback needs the holder
    // alone and works without the list.
    const bool next = !target.basePoint;
    QPointer<TargetBloc> bloc(&_sources.targets);
    ConfirmRequest ask{next ? t.m7mSetRefPoint() : t.m7mUnsetRefPoint(),
                       next ? t.m7mSetRefQuestion(target.targetId) : t.m7mUnsetRefQuestion(target.targetId)};
    ConfirmDialog::ask(this, ask, [bloc, target, next] {
        if (bloc)
            bloc->add(TargetUpdated{target.copyWith({.basePoint = next}), {}, {}});
    });
}

void T8LTargetList::_askInitialize(const Target& target)
{
    const auto& t = l10n::AppL10n::of();
    ConfirmRequest ask{t.m7mInitialization(), t.t8lInitQuestion(target.targetId), t.m7mInitialization()};
    TargetListViewModel* viewModel = &_sources.viewModel;
    WyApiClient* api = &_sources.services.instrument();
    Clock* clock = &_sources.services.clock();
    QPointer<WyDeviceBloc> device(&_sources.device);
    QPointer<T8LTargetList> self(this);
    // Copied because the answer comes after this call has returned, when the card that passed
    // `target` may have been replaced by a rebuild.
    const QString id = target.targetId;
    ConfirmDialog::ask(this, ask, [self, viewModel, api, clock, device, id] {
        // The view-model lives as long as the screen that holds this list.
        if (!self)
            return;
        // The initialisation is started first and the picture is asked for 1500 ms later. The
        // timer hangs on the RPC client and captures nothing of the list, so it still fires after
        // the list closed; the device holder is checked again at that moment.
        viewModel->initializeTargets(QStringList{id});
        // The camera selected when the time is up.
        clock->schedule(t8l::kPictureDelayMs, api, [api, device] {
            if (device)
                launch(getLatestPicture(*api, static_cast<int>(device->state().selectedCameraId)),
                       QStringLiteral("picture"));
        });
    });
}

// Only the id travels to the answer, so the deletion does not depend on the card or on the rest of
// the target's data at the time of the question.
void T8LTargetList::_askDelete(const Target& target)
{
    const auto& t = l10n::AppL10n::of();
    QPointer<TargetBloc> bloc(&_sources.targets);
    const QString id = target.targetId;
    ConfirmRequest ask{t.m7mDelete(), t.m7mDeleteQuestion(id), t.m7mDelete(), true};
    ConfirmDialog::ask(this, ask, [bloc, id] {
        if (bloc)
            bloc->add(TargetDeleted{id});
    });
}

// What the editor saved is not looked at here, unlike in _create: an edited target is neither
// scrolled to nor selected.
void T8LTargetList::_edit(const Target& target)
{
    launch(TargetEditor::open(this, _sources.services, false, target, _sources.targets, _rows->model()),
           QStringLiteral("target editor"));
}

void T8LTargetList::createTarget()
{
    // The camera is read at the tap, so the draft keeps it even if another camera is selected
    // while the editor is open.
    const Target draft = newTarget(_sources.device.state().selectedCameraId);
    launch(_create(this, _sources.services, _sources.targets, draft, _rows->model()), QStringLiteral("create target"));
}

// Static, with the list as a guarded pointer, because the list may be destroyed while the editor
// is awaited. The draft and the model are taken by value so that the coroutine owns them across
// the wait; the services and the holder are references and have to outlive it.
QCoro::Task<> T8LTargetList::_create(QPointer<T8LTargetList> self, AppServices& services, TargetBloc& bloc,
                                     Target draft, QString model)
{
    QPointer<TargetBloc> holder(&bloc);
    const std::optional<Target> saved = co_await TargetEditor::open(self, services, true, std::move(draft), bloc, model);
    // First thing after the wait: the reveal needs a list to scroll.
    if (!self)
        co_return;
    // Empty when the editor returned no target or one without an id. A saved id "P7" is passed on
    // as it is, while "" becomes no id; the reveal is called in both cases.
    const std::optional<QString> id =
        saved && !saved->targetId.isEmpty() ? std::optional<QString>(saved->targetId) : std::nullopt;
    revealCreatedLater(services.clock(), self, kScrollAnimation, kScrollMs, holder, id);
}

void T8LTargetList::scrollToEnd()
{
    scrollToEndSmoothly(this, kScrollAnimation, kScrollMs);
}

}  // namespace client
