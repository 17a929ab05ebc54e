#include "ui/target_manager/m9/m9_batch_test_dialog.h"

#include "base/l10n/gen/app_l10n.h"
#include "state/target_bloc.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/status_chip.h"
#include "ui/target_manager/m7/m7_target_rules.h"
#include "ui/target_manager/t8l/t8l_batch_dialogs.h"
#include "ui/target_manager/widgets/batch_selection.h"
#include "ui/target_manager/widgets/drop_later.h"
#include "ui/target_manager/widgets/plain_label.h"
#include "ui/target_manager/widgets/setting_card.h"
#include "ui/theme/divider.h"
#include "view_models/target_manager/target_initialization.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRectF>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace client {
namespace {

const QColor kGreen(0x52, 0xc4, 0x1a);
const QColor kOrange(0xfa, 0x8c, 0x16);

constexpr qreal kWidthShare = 0.9;
constexpr qreal kHeightShare = 0.8;
constexpr qreal kMaxWidth = 520;
constexpr qreal kMaxHeight = 600;

StatusChipLook chipFor(const Target& target)
{
    const auto& t = l10n::AppL10n::of();
    if (target.refPoint)
        return {glyphIcon(Glyph::check, StatusChip::kIconSize, kGreen), t.initialized(), kGreen};
    return {glyphIcon(Glyph::info, StatusChip::kIconSize, kOrange), t.uninitialized(), kOrange};
}

}  // namespace

M9BatchTestDialog::M9BatchTestDialog(TargetBloc& bloc, Clock& clock, Inputs inputs, QWidget* parent)
    : QFrame(parent),
      _bloc(&bloc),
      _clock(clock),
      _inputs(std::move(inputs)),
      _selection(_inputs.targets, BatchSelection::OnNewChoice::keepListed)
{
    const auto& t = l10n::AppL10n::of();
    setObjectName(QStringLiteral("m9BatchTestDialog"));
    setStyleSheet(QStringLiteral("#m9BatchTestDialog { background: palette(base); border-radius: 12px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);

    column->addWidget(dialogTitle(t.targetTesting(), this));
    auto* subtitle = plainLabel(t.selectCruiseTarget(), this);
    subtitle->setStyleSheet(QStringLiteral("color: grey;"));
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);

    auto addPicker = [&](const QString& label, const QString& hint, const char* name) {
        auto* row = new QHBoxLayout;
        row->addWidget(plainLabel(label, this));
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setPlaceholderText(hint);
        row->addWidget(box, 1);
        column->addLayout(row);
        return box;
    };
    _pathBox = addPicker(t.paths(), t.pathSelect(), "m9bPathBox");
    _pointBox = addPicker(t.points(), t.pointSelect(), "m9bPointBox");
    onIdChosen(_pathBox, this, [this](qint64 id) { choosePath(id); });
    onIdChosen(_pointBox, this, [this](qint64 id) { choosePoint(id); });
    connect(&bloc, &TargetBloc::stateChanged, this, [this] { _refreshPickers(); });

    auto* selection = new QHBoxLayout;
    _allBox = new QCheckBox(t.allChecked(), this);
    _allBox->setObjectName(QStringLiteral("m9bAll"));
    selection->addWidget(_allBox, 1);
    _counter = plainLabel(QString(), this);
    _counter->setObjectName(QStringLiteral("m9bCounter"));
    _counter->setStyleSheet(QStringLiteral("background: rgba(22,119,255,36); border-radius: 10px; padding: 2px 8px;"));
    selection->addWidget(_counter);
    column->addLayout(selection);
    connect(_allBox, &QCheckBox::clicked, this, [this](bool on) { setAll(on); });

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The dialog's own ground behind the rows, not the window's.
    scroll->viewport()->setBackgroundRole(QPalette::Base);
    _list = new QWidget(scroll);
    _list->setBackgroundRole(QPalette::Base);
    _listColumn = new QVBoxLayout(_list);
    _listColumn->setContentsMargins(0, 0, 0, 0);
    _listColumn->setSpacing(4);
    scroll->setWidget(_list);
    column->addWidget(scroll, 1);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    _cancel = new QPushButton(t.cancel(), this);
    _cancel->setObjectName(QStringLiteral("m9bCancel"));
    _cancel->setFlat(true);
    _test = new QPushButton(this);
    _test->setObjectName(QStringLiteral("m9bTest"));
    _test->setDefault(true);
    footer->addWidget(_cancel);
    footer->addWidget(_test);
    column->addLayout(footer);
    connect(_cancel, &QPushButton::clicked, this, &M9BatchTestDialog::_close);
    connect(_test, &QPushButton::clicked, this, &M9BatchTestDialog::confirm);

    if (_inputs.screen)
        connect(_inputs.screen, &QObject::destroyed, this, [this] { _close(); });
    _refreshPickers();
    _redraw();
}

QSizeF M9BatchTestDialog::dialogSize(QSizeF window)
{
    return {std::min(kWidthShare * window.width(), kMaxWidth), std::min(kHeightShare * window.height(), kMaxHeight)};
}

M9BatchTestDialog* M9BatchTestDialog::open(TargetBloc& bloc, Clock& clock, Inputs inputs)
{
    QWidget* anchor = inputs.screen;
    auto* dialog = new M9BatchTestDialog(bloc, clock, std::move(inputs));
    ModalOverlay::open(
        anchor, dialog,
        [](const QSize& area, QWidget*) {
            const QSizeF size = dialogSize(QSizeF(area));
            return QRectF(QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size)
                .toRect();
        },
        true);
    return dialog;
}

QList<Target> M9BatchTestDialog::listedTargets() const
{
    return _selection.listed();
}

void M9BatchTestDialog::choosePath(qint64 id)
{
    _selection.choosePath(id);
    _refreshPickers();
    _redraw();
}

void M9BatchTestDialog::choosePoint(qint64 id)
{
    _selection.choosePoint(id);
    _refreshPickers();
    _redraw();
}

void M9BatchTestDialog::setAll(bool on)
{
    _selection.setAll(on);
    _redraw();
}

void M9BatchTestDialog::setTicked(const QString& targetId, bool on)
{
    _selection.setTicked(targetId, on);
    _redraw();
}

void M9BatchTestDialog::confirm()
{
    if (_selection.tickedIds().isEmpty() || _closed)
        return;
    const QStringList ids = _selection.tickedIds();
    if (_inputs.onConfirm)
        _inputs.onConfirm(ids);
    _close();
}

void M9BatchTestDialog::_refreshPickers()
{
    QList<SameObject<Target>> live;
    if (_bloc)
        live = _bloc->state().targets;
    const auto& t = l10n::AppL10n::of();
    fillIdBox(_pathBox, initialization::initPathEntries(live), _selection.path(),
              [&t](qint64 id) { return t.m7bPathItem(static_cast<int>(id)); });
    fillIdBox(_pointBox, initialization::initPointEntries(live, _selection.path()), _selection.point(),
              [&t](qint64 id) { return t.m7bPointItem(static_cast<int>(id)); });
}

void M9BatchTestDialog::_redraw()
{
    const auto& t = l10n::AppL10n::of();
    const QList<Target> listed = listedTargets();
    const QStringList& ticked = _selection.tickedIds();
    const int n = static_cast<int>(ticked.size());
    _allBox->setChecked(_selection.all());
    _counter->setText(t.m7bSelectedCount(n, static_cast<int>(listed.size())));
    _test->setText(t.m7bTestCount(n));
    _test->setEnabled(n > 0);

    dropRowsLater(_listColumn);
    _rows.clear();
    for (const Target& target : listed) {
        if (!_rows.isEmpty())
            _listColumn->addWidget(new app::Divider(_list));
        const QString id = target.targetId;
        auto* row = new BatchTargetRow(
            target, ticked.contains(id), [this, id](bool on) { setTicked(id, on); }, chipFor(target), false,
            _clock, _list);
        _listColumn->addWidget(row);
        _rows.append(row);
    }
    _listColumn->addStretch(1);
}

void M9BatchTestDialog::_close()
{
    _closed = true;
    if (ModalOverlay* overlay = ModalOverlay::holding(this))
        overlay->close();
}

}  // namespace client
