/*
 * Builds the modal multi-select dialog and the callbacks that act on its result. The dialog owns
 * the ticked ids, while its rows are throwaway widgets that an item builder makes from them. A
 * click on a row or on the "All" box changes the ids and then goes through `_rebuild`, which
 * replaces the rows and brings the footer, the counter and the expiry timer up to date. State
 * changes of a watched bloc and the end of an initialising request take the same path, so ticks
 * survive them. Confirming closes the dialog first and then passes the ids on.
 */
#include "ui/target_manager/t8l/t8l_batch_dialogs.h"

#include "base/l10n/gen/app_l10n.h"
#include "instrument/rpc/wy_api_client.h"
#include "state/target_bloc.h"
#include "state/wy_device_bloc.h"
#include "ui/components/modal_overlay.h"
#include "ui/target_manager/t8l/t8l_pictures.h"
#include "ui/target_manager/widgets/plain_label.h"
#include "view_models/target_list_view_model.h"
#include "view_models/target_list_view_model_rows.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRectF>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace client {
namespace {

constexpr qreal kWidthShare = 0.9;
constexpr qreal kHeightShare = 0.85;
constexpr int kMargin = 16;
const QColor kBlue(0x16, 0x77, 0xff);
const QColor kAmber(0xfa, 0xad, 0x14);
const QColor kGreen(0x52, 0xc4, 0x1a);
const QColor kOrange(0xfa, 0x8c, 0x16);

// Starts every chip as not loading and without a tooltip; the initialisation builder sets those
// two afterwards for the states that need them.
StatusChipLook chipLook(Glyph glyph, const QString& label, const QColor& color)
{
    return StatusChipLook{glyphIcon(glyph, StatusChip::kIconSize, color), label, color, false, std::nullopt};
}

}  // namespace

// The row keeps no selection of its own: it shows `chosen` as given and reports clicks through
// `onChanged`. In the dialog that call leads to a rebuild which replaces this very row.
BatchTargetRow::BatchTargetRow(const Target& target, bool chosen, std::function<void(bool)> onChanged,
                               std::optional<StatusChipLook> chip, bool locked, Clock& clock, QWidget* parent)
    : QFrame(parent), _targetId(target.targetId), _locked(locked)
{
    const auto& t = l10n::AppL10n::of();
    setObjectName(QStringLiteral("batchTargetRow"));
    // The selector names the frame's object name, so the border and background stay off the
    // labels, the box and the chip inside it.
    setStyleSheet(chosen ? QStringLiteral("#batchTargetRow { background: rgba(22,119,255,15); border: 1px solid "
                                          "rgba(22,119,255,64); border-radius: 10px; }")
                         : QStringLiteral("#batchTargetRow { background: white; border: 1px solid #e5e6eb;"
                                          " border-radius: 10px; }"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(10, 8, 10, 8);
    _box = new QCheckBox(this);
    _box->setObjectName(QStringLiteral("batchRowBox"));
    _box->setChecked(chosen);
    // A disabled box still shows its tick but emits no click, so the user cannot change a locked
    // row's choice.
    _box->setEnabled(!locked);
    line->addWidget(_box);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* id = plainLabel(target.targetId, this);
    QFont medium = id->font();
    medium.setWeight(QFont::Medium);
    id->setFont(medium);
    texts->addWidget(id);
    auto* camera = plainLabel(t.t8lCamera(QString::number(target.cameraId)), this);
    camera->setStyleSheet(QStringLiteral("color: grey;"));
    texts->addWidget(camera);
    line->addLayout(texts, 1);
    if (chip) {
        _chip = new StatusChip(*chip, clock, this);
        line->addWidget(_chip);
    }
    connect(_box, &QCheckBox::clicked, this, [onChanged = std::move(onChanged)](bool on) {
        if (onChanged)
            onChanged(on);
    });
}

BatchOperationDialog::BatchOperationDialog(Config config, Clock& clock, QWidget* parent)
    : QFrame(parent), _config(std::move(config)), _clock(clock), _expiry(clock)
{
    const auto& t = l10n::AppL10n::of();
    setObjectName(QStringLiteral("batchOperationDialog"));
    // A line in place of a blurred shadow: a graphics effect would blur the whole
    // dialog again on every frame of a chip's ring.
    setStyleSheet(QStringLiteral("#batchOperationDialog { background: white; border-radius: 16px;"
                                 " border: 1px solid rgba(0,0,0,40); }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, kMargin);
    column->setSpacing(10);

    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("batchHeader"));
    band->setStyleSheet(QStringLiteral("#batchHeader { border-top-left-radius: 16px; border-top-right-radius: 16px;"
                                       " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #1677ff,"
                                       " stop:1 #4096ff); }"));
    auto* header = new QHBoxLayout(band);
    header->setContentsMargins(kMargin, 14, 10, 14);
    auto* icon = new QLabel(band);
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: rgba(255,255,255,50); border-radius: 8px;"));
    icon->setPixmap(glyphPixmap(_config.icon, 20, Qt::white));
    header->addWidget(icon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    _title = plainLabel(_config.title, band);
    _title->setObjectName(QStringLiteral("batchTitle"));
    QFont bold = _title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    _title->setFont(bold);
    _title->setStyleSheet(QStringLiteral("color: white;"));
    titles->addWidget(_title);
    _subtitle = plainLabel(_config.subtitle, band);
    _subtitle->setObjectName(QStringLiteral("batchSubtitle"));
    _subtitle->setStyleSheet(QStringLiteral("color: white;"));
    // With the width ignored, a long subtitle cannot force the dialog wider than the size
    // `dialogSize` gives it.
    _subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _subtitle->setVisible(!_config.subtitle.isEmpty());
    titles->addWidget(_subtitle);
    header->addLayout(titles, 1);
    _closeButton = new QToolButton(band);
    _closeButton->setObjectName(QStringLiteral("batchClose"));
    _closeButton->setAutoRaise(true);
    _closeButton->setIcon(glyphIcon(Glyph::close, 18, Qt::white));
    header->addWidget(_closeButton, 0, Qt::AlignTop);
    column->addWidget(band);
    connect(_closeButton, &QToolButton::clicked, this, &BatchOperationDialog::_close);

    auto* selection = new QHBoxLayout;
    selection->setContentsMargins(kMargin, 0, kMargin, 0);
    _allBox = new QCheckBox(t.allChecked(), this);
    _allBox->setObjectName(QStringLiteral("batchAll"));
    selection->addWidget(_allBox);
    selection->addStretch(1);
    _counter = plainLabel(QString(), this);
    _counter->setObjectName(QStringLiteral("batchCounter"));
    _counter->setStyleSheet(QStringLiteral("background: rgba(22,119,255,36); color: #1677ff; border-radius: 10px;"
                                           " padding: 2px 8px;"));
    selection->addWidget(_counter);
    column->addLayout(selection);
    // `clicked` comes from the user only, not from `setChecked`. With `toggled`, unticking one row
    // of three would make `_rebuild` clear this box, which would call `setAll(false)` and lose the
    // other two ticks.
    connect(_allBox, &QCheckBox::clicked, this, [this](bool on) { setAll(on); });

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("batchList"));
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("#batchList { border: 1px solid #e5e6eb; border-radius: 10px; }"));
    _list = new QWidget(scroll);
    _listColumn = new QVBoxLayout(_list);
    _listColumn->setContentsMargins(6, 6, 6, 6);
    _listColumn->setSpacing(6);
    // The stretch stays the last item of the column and pushes a short list to the top; `_rebuild`
    // relies on it when it inserts rows.
    _listColumn->addStretch(1);
    scroll->setWidget(_list);
    auto* listBox = new QHBoxLayout;
    listBox->setContentsMargins(kMargin, 0, kMargin, 0);
    listBox->addWidget(scroll);
    column->addLayout(listBox, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(kMargin, 0, kMargin, 0);
    _cancel = new QPushButton(t.cancel(), this);
    _cancel->setObjectName(QStringLiteral("batchCancel"));
    _confirm = new QPushButton(this);
    _confirm->setObjectName(QStringLiteral("batchConfirm"));
    _confirm->setProperty("kind", QStringLiteral("primary"));
    _confirm->setDefault(true);
    footer->addWidget(_cancel, 1);
    footer->addWidget(_confirm, 1);
    column->addLayout(footer);
    connect(_cancel, &QPushButton::clicked, this, &BatchOperationDialog::_close);
    connect(_confirm, &QPushButton::clicked, this, &BatchOperationDialog::confirm);

    // The dialog is the connection's context, so the rebuilds end with it. Without a watched bloc
    // only the user's ticks rebuild the rows.
    if (_config.watched)
        connect(_config.watched.data(), &TargetBloc::stateChanged, this, [this] { _rebuild(); });
    // Has to come last: it writes to the "All" box, the counter, the confirm button and the list
    // column made above.
    _rebuild();
}

// The dialog is made without a parent and handed to the overlay, which `_close` later looks up to
// close it.
BatchOperationDialog* BatchOperationDialog::open(QWidget* anchor, Config config, Clock& clock)
{
    auto* dialog = new BatchOperationDialog(std::move(config), clock);
    ModalOverlay::open(
        anchor, dialog,
        [](const QSize& area, QWidget*) {
            // Worked example: an area of 1000 × 600 gives 520 × 510, placed at x = (1000 - 520) /
            // 2 = 240 and y = (600 - 510) / 2 = 45.
            const QSizeF size = dialogSize(QSizeF(area));
            return QRectF(QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size)
                .toRect();
        },
        true);
    return dialog;
}

QSizeF BatchOperationDialog::dialogSize(QSizeF screen)
{
    // The share rules on small screens and the maximum on large ones, separately for each side:
    // 500 × 800 gives 450 (0.9 × 500) by 580, since 0.85 × 800 = 680 is over the limit.
    return {std::min(kWidthShare * screen.width(), kMaxWidth), std::min(kHeightShare * screen.height(), kMaxHeight)};
}

QString BatchOperationDialog::counterText(int n, int m, int room)
{
    if (room >= kFullCounterRoom)
        return l10n::AppL10n::of().m7bSelectedCount(n, m);
    return QStringLiteral("%1/%2").arg(n).arg(m);
}

// Starts from an empty selection, so earlier ticks lose their place: after ticking C and then A,
// "All" over A, B, C yields A, B, C. An id that occurs twice in the list is taken once.
void BatchOperationDialog::setAll(bool on)
{
    _allSelected = on;
    _selectedIds.clear();
    if (on)
        for (const Target& target : _config.targets)
            if (!_selectedIds.contains(target.targetId))
                _selectedIds.append(target.targetId);
    _rebuild();
}

// Ticking an id already held changes nothing, while unticking and ticking again moves it to the
// end: A, B becomes B, A. Both cases still rebuild.
void BatchOperationDialog::setTicked(const QString& targetId, bool on)
{
    if (on && !_selectedIds.contains(targetId))
        _selectedIds.append(targetId);
    if (!on)
        _selectedIds.removeAll(targetId);
    // Keeps the "All" box in step with single ticks: the third tick of three targets sets it, and
    // unticking one of them clears it.
    _allSelected = _selectedIds.size() == _config.targets.size();
    _rebuild();
}

void BatchOperationDialog::confirm()
{
    // The button is disabled with nothing ticked, but this method is public and can be called
    // without it.
    if (_selectedIds.isEmpty())
        return;
    // The ids and the callback are copied before closing, and no member is touched afterwards, so
    // the callback runs correctly even if closing destroys the dialog.
    const QStringList ids = _selectedIds;
    const auto onConfirm = _config.onConfirm;
    _close();
    if (onConfirm)
        onConfirm(ids);
}

void BatchOperationDialog::_rebuild()
{
    ++_builds;
    // The sender of this rebuild may be one of the rows: the old ones go later.
    for (QWidget* row : _rows) {
        // Taking the parent away also takes the row out of the layout at once, so the stretch is
        // the column's only item again before new rows go in.
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
    _rows.clear();
    for (const Target& target : _config.targets) {
        // The callback gets its own copy of the id, as it is called long after this loop has moved
        // on.
        const QString id = target.targetId;
        const bool chosen = _selectedIds.contains(id);
        auto onChanged = [this, id](bool on) { setTicked(id, on); };
        // A missing builder or a null row leaves the target without a line, yet it still counts in
        // the total and "All" still ticks it.
        QWidget* row = _config.itemBuilder ? _config.itemBuilder(target, chosen, onChanged, _list) : nullptr;
        if (!row)
            continue;
        // Inserts just before the stretch, which keeps list order: the first row goes to index 0
        // (count 1), the second to index 1 (count 2).
        _listColumn->insertWidget(_listColumn->count() - 1, row);
        _rows.append(row);
    }
    _allBox->setChecked(_allSelected);
    _confirm->setText(QStringLiteral("%1 (%2)").arg(_config.confirmText).arg(_selectedIds.size()));
    _confirm->setEnabled(!_selectedIds.isEmpty());
    _updateCounter();
    _armExpiry();
}

void BatchOperationDialog::_updateCounter()
{
    // The chip's room: the selection header beside the "All" box.
    const int room = width() - 2 * kMargin - _allBox->sizeHint().width();
    _counter->setText(counterText(static_cast<int>(_selectedIds.size()), static_cast<int>(_config.targets.size()), room));
}

// Runs at the end of each rebuild and replaces the timer set before, so at most one is pending.
// When it fires, the rebuild it causes arms the next one, if another request is still
// initialising.
void BatchOperationDialog::_armExpiry()
{
    _expiry.stop();
    if (!_config.watched)
        return;
    const qint64 now = _clock.nowMs();
    // The end is a point in time and the timer wants a duration: an end at 12000 with the clock at
    // 10000 starts 2000 ms. With no end to wait for, the timer stays stopped.
    if (const auto end = nextInitializingEnd(_config.watched->state(), now))
        _expiry.start(*end - now, [this] { _rebuild(); }, false);
}

void BatchOperationDialog::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The rebuild in the constructor measures before the overlay has sized the dialog, so the
    // counter's wording is chosen again on each resize.
    _updateCounter();
}

void BatchOperationDialog::_close()
{
    // Stopped first so that no expiry rebuilds a dialog that is closing. A dialog that no overlay
    // holds just stays as it is.
    _expiry.stop();
    if (ModalOverlay* overlay = ModalOverlay::holding(this))
        overlay->close();
}

BatchOperationDialog* showBatchInitializeDialog(QWidget* anchor, TargetBloc& bloc, Clock& clock,
                                                QList<Target> targets,
                                                std::function<void(const QStringList&)> onConfirm)
{
    const auto& t = l10n::AppL10n::of();
    BatchOperationDialog::Config config;
    config.title = t.t8lBatchInitTitle();
    config.subtitle = t.t8lBatchInitSubtitle();
    config.icon = Glyph::target;
    config.targets = std::move(targets);
    config.onConfirm = std::move(onConfirm);
    config.confirmText = t.m7mInitialization();
    config.watched = &bloc;
    // The builder guards the bloc but keeps the clock as a plain pointer, so the clock must
    // outlive the dialog.
    QPointer<TargetBloc> holder(&bloc);
    Clock* time = &clock;
    config.itemBuilder = [holder, time](const Target& target, bool chosen, std::function<void(bool)> onChanged,
                                        QWidget* parent) -> QWidget* {
        const auto& t = l10n::AppL10n::of();
        // `target` is the copy taken when the dialog opened; news since then reaches the row only
        // through this state. If the bloc is gone, an empty state stands in.
        const TargetState state = holder ? holder->state() : TargetState();
        const QString& id = target.targetId;
        std::optional<StatusChipLook> chip;
        // One result decides both the chip and the lock below, so a row cannot show the loading
        // chip with an open box, or the reverse.
        const InitProgress progress = initProgressOf(state, id, target.refPoint.has_value(), time->nowMs());
        switch (progress) {
        case InitProgress::initializing:
            chip = chipLook(Glyph::hourglass, t.statusInitializing(), kBlue);
            chip->isLoading = true;
            break;
        case InitProgress::failed:
            chip = chipLook(Glyph::error, t.t8lInitFailed(), kAmber);
            chip->tooltip = state.initializationErrors.value(id);
            break;
        case InitProgress::initializedThisRun:
            chip = chipLook(Glyph::check, t.t8lInitzedThisTime(), kGreen);
            break;
        case InitProgress::initializedEarlier:
            chip = chipLook(Glyph::check, t.t8lInitialized(), kGreen);
            break;
        // The row gets no chip at all here, unlike the test dialog, which labels such targets.
        case InitProgress::notInitialized:
            break;
        }
        // Only a running initialisation locks the row; failed and already initialised targets can
        // be ticked to run again.
        return new BatchTargetRow(target, chosen, std::move(onChanged), chip,
                                  progress == InitProgress::initializing, *time, parent);
    };
    return BatchOperationDialog::open(anchor, std::move(config), clock);
}

// Sets no watched bloc, so neither state changes nor the timer rebuild these rows. Their chips
// show whether each target had a reference point when the dialog opened, and no row is locked.
BatchOperationDialog* showBatchDebugDialog(QWidget* anchor, Clock& clock, QList<Target> targets,
                                           std::function<void(const QStringList&)> onConfirm)
{
    const auto& t = l10n::AppL10n::of();
    BatchOperationDialog::Config config;
    config.title = t.targetTesting();
    config.subtitle = t.t8lBatchTestSubtitle();
    config.icon = Glyph::sliders;
    config.targets = std::move(targets);
    config.onConfirm = std::move(onConfirm);
    config.confirmText = t.m7mTest();
    Clock* time = &clock;
    config.itemBuilder = [time](const Target& target, bool chosen, std::function<void(bool)> onChanged,
                                QWidget* parent) -> QWidget* {
        const auto& t = l10n::AppL10n::of();
        const StatusChipLook chip = target.refPoint ? chipLook(Glyph::check, t.t8lInitialized(), kGreen)
                                                    : chipLook(Glyph::info, t.uninitialized(), kOrange);
        return new BatchTargetRow(target, chosen, std::move(onChanged), chip, false, *time, parent);
    };
    return BatchOperationDialog::open(anchor, std::move(config), clock);
}

namespace t8l {

// The returned callback refers to the view-model, the client and the clock, which must all live
// until it is called; only the device bloc may go earlier.
std::function<void(const QStringList&)> initializeConfirm(TargetListViewModel& viewModel, WyDeviceBloc& device,
                                                          WyApiClient& api, Clock& clock)
{
    QPointer<WyDeviceBloc> holder(&device);
    return [&viewModel, holder, &api, &clock](const QStringList& ids) {
        viewModel.initializeTargets(ids);
        // The camera count is read at confirmation, not when the dialog opens. The delay also
        // counts from here and does not wait for the initialisation to finish.
        const int count = holder ? cameraCountOrTwo(holder->state()) : 2;
        requestAllPicturesLater(api, clock, kPictureDelayMs, count);
    };
}

std::function<void(const QStringList&)> debugConfirm(TargetListViewModel& viewModel)
{
    return [&viewModel](const QStringList& ids) { viewModel.debugTargets(ids); };
}

}  // namespace t8l
}  // namespace client
