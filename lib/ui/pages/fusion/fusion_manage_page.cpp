/*
 * Shows the fusions of one instrument and runs the user's actions on them. Search text and role go
 * to FusionManageModel, whose changed signal makes _render rebuild the whole list from
 * filteredItems(). Add, edit, delete and calibrate run as coroutines started with launch(); the
 * page may be destroyed while one waits, so those that use the page after a wait check a LifeGuard
 * first. A delete or a saved edit ends with loading the list again, while calibrating leaves it
 * alone.
 */
#include "ui/pages/fusion/fusion_manage_page.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "services/app_services.h"
#include "state/wy_device_bloc.h"
#include "ui/components/app_bar.h"
#include "ui/components/clear_layout.h"
#include "ui/components/failure_report.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/toast.h"
#include "ui/pages/fusion/fusion_card.h"
#include "ui/theme/theme_applier.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace client {
namespace {

using T = l10n::AppL10n;

// Cap for the content's width. In a page 1000 pixels wide, 240 are left over and the layout puts
// 120 on each side.
constexpr int kMaxContentWidth = 760;
constexpr int kBarHeight = 34;

QLabel* centredNote(const QString& objectName, const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1; padding: 16px;").arg(app::activeTheme().mutedText.name()));
    return label;
}

void styleRoleButton(QPushButton* button, bool current)
{
    const app::ThemeData& theme = app::activeTheme();
    button->setStyleSheet(current ? QStringLiteral("QPushButton { border: none; border-radius: 6px; padding: 6px;"
                                                   " background: %1; color: white; font-weight: bold; }")
                                        .arg(theme.primary.name())
                                  : QStringLiteral("QPushButton { border: none; border-radius: 6px; padding: 6px;"
                                                   " background: transparent; color: %1; }")
                                        .arg(theme.text.name()));
}

}  // namespace

FusionManagePage::FusionManagePage(AppServices& services, WyDeviceBloc& device, EditorOpener openEditor,
                                   QWidget* parent)
    : QWidget(parent), _services(services), _device(device), _openEditorScreen(std::move(openEditor))
{
    // The text for an unknown device is passed as a function, so that it is in the language
    // current at the call, not the one from when the page was built. The model must exist before
    // the role selector, which connects to it.
    _model = new FusionManageModel(
        services.cloud(), services.deviceRepository(), device, [] { return T::of().fusionUnknownDevice(); }, this);
    const app::ThemeData& theme = app::activeTheme();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new AppBar;
    l10n::liveText(bar, &AppBar::setTitle, &T::fusionManageTitle);
    column->addWidget(bar);

    auto* outer = new QWidget;
    auto* centring = new QHBoxLayout(outer);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    content->setMaximumWidth(kMaxContentWidth);
    centring->addWidget(content, 1);
    column->addWidget(outer, 1);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(16, 12, 16, 0);
    body->setSpacing(12);

    auto* searchBar = new QHBoxLayout;
    _search = new QLineEdit;
    _search->setObjectName(QStringLiteral("search"));
    _search->setFixedHeight(kBarHeight);
    _search->setClearButtonEnabled(true);
    // The radius is half the bar height, 34 / 2 = 17, which rounds the ends into half circles.
    _search->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: %2px; padding: 0 12px;"
                                          " background: %3; }")
                               .arg(theme.divider.name())
                               .arg(kBarHeight / 2)
                               .arg(theme.canvas.name()));
    l10n::liveText(_search, &QLineEdit::setPlaceholderText, &T::fusionSearchHint);
    searchBar->addWidget(_search, 1);
    auto* add = new QPushButton;
    add->setObjectName(QStringLiteral("addFusion"));
    add->setFixedSize(100, kBarHeight);
    add->setCursor(Qt::PointingHandCursor);
    add->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: %1px; background: %2; color: white; }")
                           .arg(kBarHeight / 2)
                           .arg(theme.primary.name()));
    l10n::liveText(add, &QPushButton::setText, &T::fusionAddTitle);
    searchBar->addWidget(add);
    body->addLayout(searchBar);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 16);
    listColumn->setSpacing(12);

    auto* header = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(glyphPixmap(Glyph::article, 20, theme.primary));
    header->addWidget(icon);
    _headerName = new QLabel;
    _headerName->setObjectName(QStringLiteral("headerName"));
    _headerName->setTextFormat(Qt::PlainText);
    QFont bold = _headerName->font();
    bold.setBold(true);
    bold.setPointSize(17);
    _headerName->setFont(bold);
    header->addWidget(_headerName, 1);
    listColumn->addLayout(header);
    // This call sets _asMaster and _asSlave, which _render() styles without a null check, so it
    // has to come before the first render.
    listColumn->addWidget(_buildRoleSelector());
    // The cards have a layout of their own inside the scrolled column, so that _render can clear
    // them and leave the header and the role selector in place.
    _listLayout = new QVBoxLayout;
    _listLayout->setSpacing(12);
    listColumn->addLayout(_listLayout);
    listColumn->addStretch(1);
    scroll->setWidget(list);
    body->addWidget(scroll, 1);

    connect(_search, &QLineEdit::textChanged, _model, &FusionManageModel::setSearchText);
    connect(add, &QPushButton::clicked, this,
            [this] { launch(_openEditor(std::nullopt), QStringLiteral("fusion editor")); });
    connect(_model, &FusionManageModel::changed, this, &FusionManagePage::_render);
    connect(&device, &WyDeviceBloc::stateChanged, this, &FusionManagePage::_renderHeader);
    // Cards and notes fix their text when they are made, so a new language needs them rebuilt.
    l10n::followLanguage(this, [this] { _render(); });
    _renderHeader();
    _render();
    // Loading starts last, after changed is connected and the first render is done, so its result
    // reaches a complete page.
    launch(_model->loadFusionItems(), QStringLiteral("fusion list"));
}

QWidget* FusionManagePage::_buildRoleSelector()
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("roleSelector"));
    frame->setStyleSheet(QStringLiteral("QFrame#roleSelector { border: 1px solid %1; border-radius: 8px; }")
                             .arg(app::activeTheme().divider.name()));
    auto* line = new QHBoxLayout(frame);
    line->setContentsMargins(3, 3, 3, 3);
    line->setSpacing(3);
    _asMaster = new QPushButton;
    _asMaster->setObjectName(QStringLiteral("asMaster"));
    l10n::liveText(_asMaster, &QPushButton::setText, &T::fusionAsMaster);
    _asSlave = new QPushButton;
    _asSlave->setObjectName(QStringLiteral("asSlave"));
    l10n::liveText(_asSlave, &QPushButton::setText, &T::fusionAsSlave);
    for (QPushButton* button : {_asMaster, _asSlave}) {
        button->setCursor(Qt::PointingHandCursor);
        line->addWidget(button, 1);
    }
    connect(_asMaster, &QPushButton::clicked, _model, [this] { _model->setRole(FusionRole::master); });
    connect(_asSlave, &QPushButton::clicked, _model, [this] { _model->setRole(FusionRole::slave); });
    return frame;
}

// Kept apart from _render, so that a change of device state updates the name without rebuilding
// the cards.
void FusionManagePage::_renderHeader()
{
    _headerName->setText(instrumentHeaderName(_device));
}

void FusionManagePage::_render()
{
    // Styled before the early return below, so the chosen role shows even when the list is empty.
    styleRoleButton(_asMaster, _model->role() == FusionRole::master);
    styleRoleButton(_asSlave, _model->role() == FusionRole::slave);
    clearLayout(_listLayout);
    const QList<FusionItem> shown = _model->filteredItems();
    const T& t = T::of();
    // Having no fusions and having no match for the search are not told apart here; both give this
    // note, without the closing one.
    if (shown.isEmpty()) {
        _listLayout->addWidget(centredNote(QStringLiteral("emptyText"), t.fusionNoMatching()));
        return;
    }
    // The card's signals carry no item, so each lambda holds a copy; a reference would point into
    // shown, which ends with this function.
    for (const FusionItem& item : shown) {
        auto* card = new FusionCard(item);
        connect(card, &FusionCard::calibrateClicked, this,
                [this, item] { launch(_handleCalibrate(item), QStringLiteral("fusion calibrate")); });
        connect(card, &FusionCard::editClicked, this,
                [this, item] { launch(_handleEdit(item), QStringLiteral("fusion edit")); });
        connect(card, &FusionCard::deleteClicked, this,
                [this, item] { launch(_handleDelete(item), QStringLiteral("fusion delete")); });
        _listLayout->addWidget(card);
    }
    _listLayout->addWidget(centredNote(QStringLiteral("noMore"), t.fusionNoMore()));
}

// Asks, deletes, tells the result and reloads, in that order. The item is taken by value because a
// coroutine keeps its parameters in its own frame, while the card and its lambda can go in a
// rebuild during a wait.
QCoro::Task<> FusionManagePage::_handleDelete(FusionItem item)
{
    const LifeGuard guard(this);
    Clock& clock = _services.clock();
    ConfirmRequest ask;
    ask.title = T::of().fusionDeleteTitle();
    ask.message = T::of().fusionDeleteQuestion(item.masterName, item.slaveName);
    ask.danger = true;
    const bool yes = co_await dialogsFor(this).confirm(this, std::move(ask));
    // The page can be destroyed while the question is open; guard is then false and nothing of
    // this may be touched.
    if (!yes || !guard)
        co_return;
    // An id of spaces only trims to nothing and is refused like a missing one, before the model is
    // asked to delete.
    const QString master = item.initialData.masterDeviceId.trimmed();
    const QString slave = item.initialData.slaveDeviceId.trimmed();
    if (master.isEmpty() || slave.isEmpty()) {
        showToast(this, T::of().fusionDeleteEmptyId(), clock, ToastKind::failure);
        co_return;
    }
    try {
        co_await _model->deleteFusion(item);
    } catch (const Cancelled&) {
        // Cancellation is passed on without a log entry or a failure message.
        throw;
    } catch (const std::exception& e) {
        // Logged before the guard check, so a failure is recorded even when the page is gone; only
        // locals are used here.
        logFailure(QStringLiteral("删除融合关系失败(master=") + master + QStringLiteral(", slave=") + slave
                       + QStringLiteral("): "),
                   e, WithStack::no);
        if (guard)
            showFailureToast(this, T::of().fusionDeleteFailed(), e, clock);
        co_return;
    }
    if (!guard)
        co_return;
    showToast(this, T::of().fusionDeleted(), clock, ToastKind::success);
    // Outside the try, so a reload that fails is not reported as a failed delete.
    co_await _model->loadFusionItems();
}

QCoro::Task<> FusionManagePage::_handleEdit(FusionItem item)
{
    // Moves from this coroutine's own copy; the item held by the card's lambda keeps its data, so
    // the same card can be edited again.
    std::optional<FusionSaveInitialData> data = std::move(item.initialData);
    co_await _openEditor(std::move(data));
}

QCoro::Task<> FusionManagePage::_handleCalibrate(FusionItem item)
{
    const LifeGuard guard(this);
    Clock& clock = _services.clock();
    const QString master = item.initialData.masterDeviceId.trimmed();
    // Unlike in _handleDelete, the id is checked before the question, so the user is not asked
    // about a calibration that will be refused.
    if (master.isEmpty()) {
        showToast(this, T::of().fusionCalibrateEmptyMaster(), clock, ToastKind::failure);
        co_return;
    }
    ConfirmRequest ask;
    ask.title = T::of().fusionCalibrateTitle();
    ask.message = T::of().fusionCalibrateQuestion();
    const bool yes = co_await dialogsFor(this).confirm(this, std::move(ask));
    if (!yes || !guard)
        co_return;
    try {
        // There are two ways to fail: false gives the not-sent message without a log entry here,
        // an exception gives a log entry with a stack and the failure message.
        const bool sent = co_await _model->calibrate(item);
        if (!guard)
            co_return;
        if (sent)
            showToast(this, T::of().fusionCalibrationSent(), clock, ToastKind::success);
        else
            showToast(this, T::of().fusionCalibrationNotSent(), clock, ToastKind::failure);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("发送标定指令失败(master=") + master + QStringLiteral("): "), e, WithStack::yes);
        if (guard)
            showFailureToast(this, T::of().fusionCalibrationFailed(), e, clock);
    }
}

// Without data the editor makes a new fusion, with data it edits that one. Closing it without
// saving starts no load.
QCoro::Task<> FusionManagePage::_openEditor(std::optional<FusionSaveInitialData> initialData)
{
    const LifeGuard guard(this);
    const bool saved = co_await _openEditorScreen(this, std::move(initialData));
    // The reload runs as a task of its own, so this one ends without waiting for it.
    if (guard && saved)
        launch(_model->loadFusionItems(), QStringLiteral("fusion list"));
}

}  // namespace client
