#include "ui/target_manager/m7/m7_targets_tab.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "services/app_services.h"
#include "services/latest_picture.h"
#include "state/target_bloc.h"
#include "state/wy_device_bloc.h"
#include "ui/components/cruise_point_selector.h"
#include "ui/components/glyph_icon.h"
#include "ui/target_manager/m7/m7_target_rules.h"
#include "ui/target_manager/widgets/drop_later.h"
#include "ui/target_manager/widgets/target_list_frame.h"
#include "ui/target_manager/widgets/target_list_scroll.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr int kPictureCamera = 0;

}  // namespace

M7TargetsTab::M7TargetsTab(DeviceScope scope, Host host, CruiseSelectionValue cruise, QWidget* parent)
    : QScrollArea(parent),
      _scope(scope),
      _host(std::move(host)),
      _cruise(cruise),
      _cameraId(scope.device.state().selectedCameraId)
{
    QWidget* content = nullptr;
    QVBoxLayout* column = setUpTargetList(this, QStringLiteral("m7TargetsTab"), content);

    _cruiseManagement = new QPushButton(content);
    l10n::liveText(_cruiseManagement, &QPushButton::setText, &l10n::AppL10n::m7mCruiseManagement);
    _cruiseManagement->setObjectName(QStringLiteral("m7CruiseManagement"));
    _cruiseManagement->setIcon(glyphIcon(Glyph::route, 18, palette().color(QPalette::Highlight)));
    column->addWidget(_cruiseManagement);
    connect(_cruiseManagement, &QPushButton::clicked, this, [this] {
        if (_host.onViewPath)
            _host.onViewPath();
    });

    AppServices& services = scope.services;
    CruisePointSelector::Config config;
    config.value = _cruise;
    config.onChanged = [this](const CruiseSelectionValue& value) {
        if (_host.onCruiseChanged)
            _host.onCruiseChanged(value);
    };
    config.speedField = _host.speedField;
    config.availableMotors = _host.availableMotors;
    WyApiClient& api = services.instrument();
    Clock& clock = services.clock();
    // Whatever the move's result; the picture goes out even when the tab is gone.
    config.onMoved = [&api, &clock](bool) -> QCoro::Task<> {
        clock.schedule(kMovedPictureDelayMs,
                       [&api] { launch(getLatestPicture(api, kPictureCamera), QStringLiteral("picture")); });
        co_return;
    };
    CruisePointSelector::Sources sources{scope.targets, scope.device, api, clock,
                                         [&api](qint64 camera) {
                                             launch(getLatestPicture(api, static_cast<int>(camera)),
                                                    QStringLiteral("picture"));
                                         }};
    _selector = new CruisePointSelector(std::move(config), sources, content);
    column->addWidget(_selector);

    _search = addTargetSearch(column, content, QStringLiteral("m7Search"));
    connect(_search, &QLineEdit::textChanged, this, [this] { _rebuild(); });

    _empty = new QWidget(content);
    _empty->setObjectName(QStringLiteral("m7Empty"));
    auto* emptyColumn = new QVBoxLayout(_empty);
    auto* radar = new QLabel(_empty);
    radar->setPixmap(glyphPixmap(Glyph::location, 40, palette().color(QPalette::PlaceholderText)));
    emptyColumn->addWidget(radar, 0, Qt::AlignHCenter);
    _emptyText = new QLabel(_empty);
    l10n::liveText(_emptyText, &QLabel::setText, &l10n::AppL10n::m7mNoTarget);
    _emptyText->setTextFormat(Qt::PlainText);
    emptyColumn->addWidget(_emptyText, 0, Qt::AlignHCenter);
    column->addWidget(_empty);

    _cardColumn = addCardColumn(column);
    setWidget(content);

    connect(&scope.targets, &TargetBloc::stateChanged, this, [this] { _rebuild(); });
    connect(&scope.device, &WyDeviceBloc::stateChanged, this, [this](const WyDeviceState& state) {
        if (state.selectedCameraId == _cameraId)
            return;
        _cameraId = state.selectedCameraId;
        _rebuild();
    });
    // The cards are built in the language of the moment.
    l10n::followLanguage(this, [this] { _rebuild(); });
}

void M7TargetsTab::setAvailableMotors(QList<int> motors)
{
    _selector->setAvailableMotors(std::move(motors));
}

void M7TargetsTab::setCruise(const CruiseSelectionValue& cruise)
{
    if (cruise == _cruise)
        return;
    _cruise = cruise;
    _selector->setValue(cruise);
    _rebuild();
}

void M7TargetsTab::scrollToEnd()
{
    scrollToEndSmoothly(this, QString(), kScrollMs);
}

QString M7TargetsTab::emptyText() const
{
    return _empty->isVisibleTo(this) ? _emptyText->text() : QString();
}

void M7TargetsTab::_rebuild()
{
    const TargetState& state = _scope.targets.state();
    const QList<SameObject<Target>> listed =
        m7::listedTargets(state.targets, _cameraId, _search->text(), _cruise.pathId, _cruise.pointId);
    dropAllLater(_cards);
    const qint64 now = _scope.services.clock().nowMs();
    for (const auto& target : listed) {
        auto* card = new M7TargetCard(*target, state.selectedTargetId == target->targetId, now, _host.cardActions,
                                      widget());
        _cardColumn->addWidget(card);
        _cards.append(card);
    }
    _empty->setVisible(listed.isEmpty());
}

}  // namespace client
