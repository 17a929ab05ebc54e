/*
 * Keeps one small state, made of the chosen tab, the keyword and a reload counter for each tab,
 * and derives everything shown from it in _rebuild(). A tap on a segment, a typed search or a
 * create screen that saved changes one piece of that state and then calls _rebuild(), which hands
 * the keyword and the counters on to the tabs. A tab loads again when its counter differs from the
 * last one it was given, so raising a counter is how this page asks for a reload.
 */
#include "ui/pages/project/asset_manage_page.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "ui/components/app_bar.h"
#include "ui/pages/project/asset_manage_list.h"
#include "ui/pages/project/device_manage_tab.h"
#include "ui/pages/project/point_manage_tab.h"
#include "ui/pages/project/project_routes.h"
#include "ui/shell/screen_factory.h"
#include "view_models/office/asset_items.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace client {

namespace {

// Both checked states are styled because _rebuild() checks the current segment and disables it at
// the same time, and it has to keep its filled look.
QPushButton* segment(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setCheckable(true);
    button->setMinimumHeight(32);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 6px; padding: 4px 14px; "
                                         "background: transparent; }"
                                         "QPushButton:checked, QPushButton:checked:disabled { background: %1; color: white; }")
                              .arg(kAssetBrand.name()));
    return button;
}

}  // namespace

AssetManagePage::AssetManagePage(AppServices& services, ProjectInfo project, QWidget* parent)
    : QWidget(parent), _services(services), _project(std::move(project))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The title stays empty until _retranslate() runs at the end of the constructor.
    _bar = new AppBar(QString(), this);
    outer->addWidget(_bar);

    auto* head = new QWidget(this);
    auto* headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(12, 10, 12, 6);
    auto* row = new QHBoxLayout;
    auto* switcher = new QWidget(head);
    switcher->setObjectName(QStringLiteral("assetTabSwitch"));
    switcher->setStyleSheet(QStringLiteral("#assetTabSwitch { border: 1px solid %1; border-radius: 8px; }")
                                .arg(kAssetBrand.name()));
    auto* segments = new QHBoxLayout(switcher);
    segments->setContentsMargins(2, 2, 2, 2);
    segments->setSpacing(0);
    _devicesSegment = segment(switcher);
    _pointsSegment = segment(switcher);
    segments->addWidget(_devicesSegment);
    segments->addWidget(_pointsSegment);
    row->addWidget(switcher);
    row->addStretch();
    _create = new QPushButton(head);
    _create->setMinimumHeight(32);
    row->addWidget(_create);
    headColumn->addLayout(row);
    _search = new QLineEdit(head);
    _search->setClearButtonEnabled(true);
    headColumn->addWidget(_search);
    outer->addWidget(head);

    _stack = new QStackedWidget(this);
    _deviceTab = new DeviceManageTab(services, _project, _stack);
    _pointTab = new PointManageTab(services, _project, _stack);
    _stack->addWidget(_deviceTab);
    _stack->addWidget(_pointTab);
    outer->addWidget(_stack, 1);

    connect(_devicesSegment, &QPushButton::clicked, this, [this] { selectTab(Tab::device); });
    connect(_pointsSegment, &QPushButton::clicked, this, [this] { selectTab(Tab::monitoringPoint); });
    connect(_create, &QPushButton::clicked, this, [this] { launch(handleCreateAction(), QStringLiteral("asset create")); });
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Typing leaves the reload counters alone, so the _rebuild() that follows makes the tabs
        // filter again without loading.
        _keyword = assetKeyword(text);
        _rebuild();
    });
    // Both calls write to the bar, the segments, the button and the tabs, so they have to come
    // after all of these are created.
    _retranslate();
    _rebuild();
}

void AssetManagePage::selectTab(Tab tab)
{
    _tab = tab;
    _rebuild();
}

QCoro::Task<> AssetManagePage::handleCreateAction()
{
    const LifeGuard guard(this);
    // The tab is copied before the wait, since the user may switch while the screen is open; the
    // reload must go to the tab that the screen was opened from.
    const Tab tab = _tab;
    shell::ScreenInputs inputs;
    inputs.json["projectId"] = str(_project.id.id());
    QString screen;
    if (tab == Tab::device) {
        screen = QStringLiteral("device_bind");
        inputs.context = _project;
    } else {
        screen = QStringLiteral("monitoring_point_editor");
        inputs.json["pointId"] = nullptr;
        inputs.context = PointEditorInputs{_project, std::nullopt};
    }
    // The guard is tested first because the page may be destroyed during the wait, and no member
    // may be touched then. An empty result or false leaves both counters as they are.
    const auto saved = co_await shell::screensFor(this).open(this, screen, std::move(inputs));
    if (!guard || !saved || !saved->toBool())
        co_return;
    // Raising _deviceReloads from 0 to 1 makes the device tab see 1 against its stored 0 and load
    // once, while the point tab gets an unchanged number and keeps its rows.
    if (tab == Tab::device)
        ++_deviceReloads;
    else
        ++_pointReloads;
    _rebuild();
}

void AssetManagePage::_rebuild()
{
    const auto& t = l10n::AppL10n::of();
    const bool devices = _tab == Tab::device;
    // The current segment cannot be tapped again.
    _devicesSegment->setChecked(devices);
    _devicesSegment->setEnabled(!devices);
    // A click toggles a checkable button by itself, so both checks are set from _tab here, which
    // also covers a selectTab() call from code.
    _pointsSegment->setChecked(!devices);
    _pointsSegment->setEnabled(devices);
    _create->setText(devices ? t.boundDeviceTitle() : t.assetAddPoint());
    // The two tabs have different pointer types, so one is cast to their common base for the
    // conditional to compile.
    _stack->setCurrentWidget(devices ? static_cast<QWidget*>(_deviceTab) : _pointTab);
    // The hidden tab gets its inputs too, so it is already filtered by the current keyword when
    // the user switches to it.
    _deviceTab->setInputs(_keyword, _deviceReloads);
    _pointTab->setInputs(_keyword, _pointReloads);
}

void AssetManagePage::_retranslate()
{
    const auto& t = l10n::AppL10n::of();
    _bar->setTitle(t.assetManageTitle(_project.name));
    _devicesSegment->setText(t.assetTabDevices());
    _pointsSegment->setText(t.assetTabPoints());
    _search->setPlaceholderText(t.projectSearch());
}

void AssetManagePage::changeEvent(QEvent* event)
{
    // _rebuild() is needed besides _retranslate() because the create button's text depends on the
    // tab and is set there.
    if (event->type() == QEvent::LanguageChange) {
        _retranslate();
        _rebuild();
    }
    QWidget::changeEvent(event);
}

}  // namespace client
