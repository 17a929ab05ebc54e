/*
 * Lays out the form for a fusion of two devices and keeps it in step with FusionSaveModel, which
 * holds the choices, texts and pairs. User actions write to the model; its changed signal runs
 * _render, which refreshes the title, selectors and save button and rebuilds the target area.
 * Loading the devices starts once, after the first show. The pickers and the save are coroutines
 * that wait for a dialog and then check that the page still exists. A save validates, asks, marks
 * the model as saving, stores the data and, on success, closes the page with true.
 */
#include "ui/pages/fusion/fusion_save_page.h"

#include "base/async.h"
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
#include "ui/shell/router.h"
#include "ui/theme/theme_applier.h"
#include "view_models/fusion/fusion_save_model.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace client {
namespace {

using T = l10n::AppL10n;

constexpr int kMaxContentWidth = 760;
constexpr int kSelectorHeight = 40;
constexpr int kLabelWidth = 92;
const QColor kSuccess{0x4C, 0xAF, 0x50};
const QColor kWarning{0xFF, 0x98, 0x00};
const QColor kError{0xF4, 0x43, 0x36};

// Looks the texts up at the time of the call. Code that resumes after a dialog calls this again
// instead of reusing an earlier reference, so the text is the one valid when it is shown.
const T& texts()
{
    return T::of();
}

// Plain text is forced because QLabel guesses the format by default: a device name that looks like
// HTML would be rendered as markup instead of shown as typed.
QLabel* plainLabel(const QString& text = {}, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// For labels that are built once and stay, such as card titles and units. The target cards use
// plainLabel with finished strings instead, since _renderTargets builds them anew.
QLabel* liveLabel(l10n::Text text)
{
    QLabel* label = plainLabel();
    l10n::liveText(label, &QLabel::setText, text);
    return label;
}

QFrame* divider(Qt::Orientation orientation = Qt::Horizontal)
{
    auto* line = new QFrame;
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain frame draws its line in the widget's text colour, so the color property is what
    // tints it.
    line->setStyleSheet(QStringLiteral("color: %1;").arg(app::activeTheme().divider.name()));
    return line;
}

QPushButton* makeSelector(const QString& name)
{
    auto* selector = new QPushButton;
    selector->setObjectName(name);
    selector->setFixedHeight(kSelectorHeight);
    selector->setCursor(Qt::PointingHandCursor);
    return selector;
}

// `_buildSelector`: the value when it is not blank, else the placeholder in the weak
// colour; a down arrow when enabled, a lock on a dimmed field when not.
void showSelector(QPushButton* selector, bool enabled, const QString& placeholder, const QString& value)
{
    const app::ThemeData& theme = app::activeTheme();
    // Blank counts as empty: a value of two spaces shows the placeholder in the muted colour. Only
    // the test trims, so a value with letters keeps its outer spaces.
    const bool hasValue = !value.trimmed().isEmpty();
    const QString shown = hasValue ? value : placeholder;
    // The tooltip keeps the full text, since the caption is cut at a fixed 520 pixels whatever the
    // button's real width. A 700-pixel name ends in an ellipsis on the button and is read in full
    // by hovering.
    selector->setToolTip(shown);
    selector->setText(selector->fontMetrics().elidedText(shown, Qt::ElideRight, 520));
    selector->setEnabled(enabled);
    selector->setIcon(glyphIcon(enabled ? Glyph::chevronDown : Glyph::lockClosed, 16, theme.mutedText));
    selector->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 10px; border: 1px solid %1;"
                                           " border-radius: 6px; background: %2; color: %3; }")
                                .arg(theme.divider.name(), enabled ? theme.canvas.name() : theme.fill.name(),
                                     hasValue ? theme.text.name() : theme.mutedText.name()));
}

QLineEdit* parameterInput(const QString& name, const QString& text)
{
    // The text is set before the caller connects textChanged, so filling in the starting value is
    // not written back as an edit.
    auto* input = new QLineEdit(text);
    input->setObjectName(name);
    input->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    input->setClearButtonEnabled(false);
    l10n::liveText(input, &QLineEdit::setPlaceholderText, &T::fusionPleaseEnter);
    return input;
}

// `_buildParameterRow`: the label column, the input and the unit.
QWidget* parameterRow(QLineEdit* input, l10n::Text label, l10n::Text unit, bool isRequired = false)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    auto* head = new QWidget;
    // The fixed width makes the inputs of the parameter rows start at the same position; a long
    // translated label wraps inside it instead of pushing its input to the right.
    head->setFixedWidth(kLabelWidth);
    auto* headLine = new QHBoxLayout(head);
    headLine->setContentsMargins(0, 0, 0, 0);
    headLine->setSpacing(0);
    QLabel* name = liveLabel(label);
    name->setWordWrap(true);
    headLine->addWidget(name, 1);
    // The mark is only visual and nothing here tests the input. Checking is left to the model's
    // validateForm, so this flag and the rule there have to agree.
    if (isRequired) {
        QLabel* mark = plainLabel(QStringLiteral(" ※"));
        mark->setStyleSheet(QStringLiteral("color: %1;").arg(kError.name()));
        headLine->addWidget(mark);
    }
    line->addWidget(head);
    line->addWidget(input, 1);
    line->addWidget(liveLabel(unit));
    return row;
}

QLabel* badge(bool isMaster)
{
    QLabel* mark = plainLabel(isMaster ? texts().fusionMasterBadge() : texts().fusionSlaveBadge());
    mark->setAlignment(Qt::AlignCenter);
    // The style's radius of 10 is half of this 20-pixel side, which turns the square into a
    // circle; change both together.
    mark->setFixedSize(20, 20);
    mark->setStyleSheet(QStringLiteral("color: white; border-radius: 10px; background: %1; font-weight: bold;")
                            .arg(isMaster ? app::activeTheme().primary.name() : kSuccess.name()));
    return mark;
}

// `_buildDeviceTargetInfo`.
QWidget* deviceTargetInfo(const QString& deviceName, bool isMaster, double distance, double heightDiff)
{
    auto* info = new QWidget;
    auto* column = new QVBoxLayout(info);
    column->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    head->addWidget(badge(isMaster));
    // The label is made empty first because its own font metrics are needed to cut the name to 220
    // pixels.
    QLabel* name = plainLabel();
    name->setText(name->fontMetrics().elidedText(deviceName, Qt::ElideRight, 220));
    name->setToolTip(deviceName);
    head->addWidget(name, 1);
    column->addLayout(head);
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(plainLabel(texts().fusionDistanceLine(formatNumber(distance))));
    numbers->addStretch(1);
    numbers->addWidget(plainLabel(texts().fusionHeightLine(formatNumber(heightDiff))));
    column->addLayout(numbers);
    return info;
}

// `_buildTargetHint`: an information mark and the text in the weak colour, centred.
QWidget* targetHint(const QString& text)
{
    auto* hint = new QWidget;
    hint->setObjectName(QStringLiteral("targetsHint"));
    auto* line = new QHBoxLayout(hint);
    line->addStretch(1);
    const QColor weak = app::activeTheme().mutedText;
    QLabel* mark = plainLabel();
    mark->setPixmap(glyphPixmap(Glyph::info, 16, weak));
    line->addWidget(mark);
    QLabel* label = plainLabel(text);
    label->setObjectName(QStringLiteral("targetsHintText"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(weak.name()));
    line->addWidget(label);
    line->addStretch(1);
    return hint;
}

// `_buildCard`: a rounded card with a small mark and the title in bold above its content.
QWidget* card(l10n::Text title, QWidget* content)
{
    const app::ThemeData& theme = app::activeTheme();
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("fusionCard"));
    // The object name confines the style to this frame. QLabel inherits QFrame, so a bare QFrame
    // rule would also give the labels inside a background and rounding of their own.
    card->setStyleSheet(QStringLiteral("QFrame#fusionCard { background: %1; border-radius: 10px; }")
                            .arg(theme.canvas.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 14);
    auto* head = new QHBoxLayout;
    QLabel* mark = plainLabel();
    mark->setPixmap(glyphPixmap(Glyph::cube, 16, theme.primary));
    head->addWidget(mark);
    QLabel* name = liveLabel(title);
    name->setStyleSheet(QStringLiteral("font-weight: bold;"));
    head->addWidget(name, 1);
    column->addLayout(head);
    column->addWidget(content);
    return card;
}

}  // namespace

FusionSavePage::FusionSavePage(AppServices& services, WyDeviceBloc& device,
                               std::optional<FusionSaveInitialData> initialData, QWidget* parent)
    : QWidget(parent), _services(services)
{
    // The model comes first because the widgets read it while they are built: the edit note its
    // mode, the inputs their starting texts. It is a child of the page and takes over initialData.
    _model = new FusionSaveModel(
        services.cloud(), services.deviceRepository(), device.state().deviceId, std::move(initialData),
        [](const QString& prefix, const std::exception& e) { logFailure(prefix, e, WithStack::yes); }, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new AppBar;
    _title = bar->titleLabel();
    column->addWidget(bar);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* outer = new QWidget;
    auto* centring = new QHBoxLayout(outer);
    auto* content = new QWidget;
    // The layout centres a widget that has reached its maximum width: in a space of 1000 pixels
    // the form takes 760 and leaves 120 on either side.
    content->setMaximumWidth(kMaxContentWidth);
    centring->addWidget(content, 1);
    auto* cards = new QVBoxLayout(content);
    cards->setContentsMargins(16, 16, 16, 16);
    cards->setSpacing(12);

    // In edit mode _render disables both selectors, so the user cannot open a device picker and
    // the two devices of an existing fusion stay fixed.
    _masterSelector = makeSelector(QStringLiteral("masterDevice"));
    connect(_masterSelector, &QPushButton::clicked, this,
            [this] { launch(_showDevicePicker(true), QStringLiteral("fusion master picker")); });
    _slaveSelector = makeSelector(QStringLiteral("slaveDevice"));
    connect(_slaveSelector, &QPushButton::clicked, this,
            [this] { launch(_showDevicePicker(false), QStringLiteral("fusion slave picker")); });
    cards->addWidget(card(&T::fusionMasterDevice, _masterSelector));
    cards->addWidget(card(&T::fusionSlaveDevice, _slaveSelector));
    _editNote = liveLabel(&T::fusionEditModeNote);
    _editNote->setObjectName(QStringLiteral("editModeNote"));
    _editNote->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(app::activeTheme().mutedText.name()));
    _editNote->setVisible(_model->isEditMode());
    cards->addWidget(_editNote);
    cards->addWidget(card(&T::fusionParameters, _buildParameters()));
    _targetsBody = new QWidget;
    _targetsLayout = new QVBoxLayout(_targetsBody);
    _targetsLayout->setContentsMargins(0, 0, 0, 0);
    cards->addWidget(card(&T::fusionTargets, _targetsBody));
    cards->addStretch(1);
    scroll->setWidget(outer);
    column->addWidget(scroll, 1);

    auto* saveBar = new QWidget;
    auto* saveLine = new QHBoxLayout(saveBar);
    saveLine->setContentsMargins(16, 8, 16, 12);
    _saveButton = new QPushButton;
    _saveButton->setObjectName(QStringLiteral("save"));
    _saveButton->setMinimumHeight(kSelectorHeight);
    saveLine->addWidget(_saveButton);
    connect(_saveButton, &QPushButton::clicked, this, [this] { launch(_handleSave(), QStringLiteral("fusion save")); });
    column->addWidget(saveBar);

    // Connected after the widgets exist, since _render writes to the title, selectors, save button
    // and target layout without null checks. A language change needs the same redraw because those
    // texts are finished strings, not live ones.
    connect(_model, &FusionSaveModel::changed, this, &FusionSavePage::_render);
    l10n::followLanguage(this, [this] { _render(); });
}

// These inputs are made once and write their raw text into the model at each change. Nothing is
// parsed here, so a half-typed number such as "1." is kept as it stands. _render does not touch
// them, so the cursor survives a redraw.
QWidget* FusionSavePage::_buildParameters()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLineEdit* distance = parameterInput(QStringLiteral("distance"), _model->distanceText);
    connect(distance, &QLineEdit::textChanged, this, [this](const QString& text) { _model->distanceText = text; });
    QLineEdit* height = parameterInput(QStringLiteral("heightDiff"), _model->heightText);
    connect(height, &QLineEdit::textChanged, this, [this](const QString& text) { _model->heightText = text; });
    QLineEdit* window = parameterInput(QStringLiteral("window"), _model->windowText);
    connect(window, &QLineEdit::textChanged, this, [this](const QString& text) { _model->windowText = text; });
    column->addWidget(parameterRow(distance, &T::fusionDeviceDistance, &T::fusionUnitMetre, true));
    column->addWidget(divider());
    column->addWidget(parameterRow(height, &T::fusionDeviceHeightDiff, &T::fusionUnitMetre));
    column->addWidget(divider());
    column->addWidget(parameterRow(window, &T::fusionAggregationWindow, &T::fusionUnitMs));
    return box;
}

void FusionSavePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events repeat, for example after a minimised window is restored; the flag keeps the
    // list from being loaded again. It is set before the timer is armed, so a second show cannot
    // queue a second load.
    if (_started)
        return;
    _started = true;
    // After the first frame; the timer goes with the page.
    QTimer::singleShot(0, this, [this] {
        launch(this, _model->loadDevices(), QStringLiteral("fusion devices"), [this](bool loaded) {
            if (!loaded)
                showToast(this, texts().fusionDeviceListFailed(), _services.clock(), ToastKind::failure);
        });
    });
}

// Rewrites the visible state from the model instead of patching what changed, so it does not
// depend on which change triggered it.
void FusionSavePage::_render()
{
    const T& t = texts();
    const bool edit = _model->isEditMode();
    _title->setText(edit ? t.fusionEditTitle() : t.fusionAddTitle());
    const bool loading = _model->loadingDevices();
    // The loading text is passed as a placeholder, so it appears only while the model gives no
    // name for the device.
    showSelector(_masterSelector, !edit, loading ? t.fusionLoadingDevices() : t.fusionSelectMasterDevice(),
                 _model->deviceName(_model->masterDeviceId()));
    showSelector(_slaveSelector, !edit, loading ? t.fusionLoadingDevices() : t.fusionSelectSlaveDevice(),
                 _model->deviceName(_model->slaveDeviceId()));
    // The caption follows saving() while the enabled state below follows busy(); a new state in
    // the model may have to be considered for both.
    if (_model->saving())
        _saveButton->setText(edit ? t.fusionUpdating() : t.fusionSaving());
    else
        _saveButton->setText(edit ? t.fusionUpdate() : t.fusionSave());
    _saveButton->setEnabled(!_model->busy());
    _renderTargets();
}

// Rebuilds the target area from nothing except the rotation inputs, in a fixed order: move the
// inputs out, clear the layout, drop inputs whose pair is gone, then draw either one hint or the
// pair cards with the new-pair row.
void FusionSavePage::_renderTargets()
{
    // The rotation inputs outlive the cards they sit in.
    for (const auto& input : std::as_const(_rotationInputs)) {
        // With the page as parent the input no longer belongs to its card and is not deleted along
        // with it. The entry can be null, because a QPointer clears itself when its widget is
        // deleted.
        if (input)
            input->setParent(this);
    }
    clearLayout(_targetsLayout);
    for (auto it = _rotationInputs.begin(); it != _rotationInputs.end();) {
        // An input lives as long as the model has a rotation text under its key. With inputs for
        // keys A and B but a text for A alone, B's widget is deleted and its entry erased. erase
        // returns the next position, so the iterator is advanced just in the other branch.
        if (_model->rotationTexts().contains(it.key())) {
            ++it;
        } else {
            delete it.value().data();
            it = _rotationInputs.erase(it);
        }
    }

    const T& t = texts();
    const auto& master = _model->masterDeviceId();
    const auto& slave = _model->slaveDeviceId();
    // The order matters: both ids must be present before the next test dereferences them, and
    // equal devices are reported ahead of loading or missing targets.
    if (!master || !slave) {
        _targetsLayout->addWidget(targetHint(t.fusionSelectDevicesFirst()));
    } else if (*master == *slave) {
        _targetsLayout->addWidget(targetHint(t.fusionSameDevices()));
    } else if (_model->loadingTargets()) {
        _targetsLayout->addWidget(targetHint(t.fusionLoadingTargets()));
    } else if (_model->masterTargetOptions().isEmpty() && _model->slaveTargetOptions().isEmpty()
               && _model->pairs().isEmpty()) {
        // Needs both target lists and the pairs to be empty. A fusion with two pairs but no target
        // options goes to the last branch, so its pairs stay visible and can be removed.
        _targetsLayout->addWidget(targetHint(t.fusionNoTargetsFound()));
    } else {
        for (int index = 0; index < _model->pairs().size(); ++index)
            _targetsLayout->addWidget(_buildTargetPairCard(index));
        _targetsLayout->addWidget(_buildNewPairRow());
    }
}

// Shows the two pending picks. The row is replaced at each redraw, while the picks are kept in the
// model, so the first one is still there when the second is made.
QWidget* FusionSavePage::_buildNewPairRow()
{
    const T& t = texts();
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("newPairRow"));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 6, 0, 0);
    auto* sides = new QHBoxLayout;
    for (const bool isMaster : {true, false}) {
        auto* side = new QVBoxLayout;
        side->addWidget(plainLabel(isMaster ? t.fusionMasterTarget() : t.fusionSlaveTarget()));
        QPushButton* selector = makeSelector(isMaster ? QStringLiteral("pendingMaster") : QStringLiteral("pendingSlave"));
        // A side with nothing to offer is locked and says so, unless a pick is already pending;
        // its id then takes the place of the placeholder.
        const bool offered = !_model->offeredTargetIds(isMaster).isEmpty();
        showSelector(selector, offered, offered ? t.fusionPleaseSelect() : t.fusionNoAvailableTargets(),
                     _model->pendingTargetId(isMaster).value_or(QString()));
        connect(selector, &QPushButton::clicked, this,
                [this, isMaster] { launch(_showTargetPicker(isMaster), QStringLiteral("fusion target picker")); });
        side->addWidget(selector);
        sides->addLayout(side, 1);
    }
    column->addLayout(sides);
    // The button appears once both picks exist; with a master pick alone there is nothing to add
    // yet.
    if (_model->pendingTargetId(true) && _model->pendingTargetId(false)) {
        auto* add = new QPushButton(t.fusionAddPair());
        add->setObjectName(QStringLiteral("addPair"));
        add->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 6px; padding: 4px; color: %1; }")
                               .arg(app::activeTheme().primary.name()));
        connect(add, &QPushButton::clicked, _model, &FusionSaveModel::addPendingPair);
        column->addWidget(add);
    }
    return row;
}

// Returns the pair's existing input or makes one. The index must be valid for pairs(), because
// at() does not accept one out of range.
QLineEdit* FusionSavePage::_rotationInput(int index)
{
    const FusionSaveInitialPair& pair = _model->pairs().at(index);
    const QString key = pairControllerKey(pair);
    // operator[] inserts a null entry for a new key, and the reference lets the new widget be
    // stored in place. An existing input is returned without refreshing its text, which keeps what
    // the user typed and the cursor position.
    QPointer<QLineEdit>& input = _rotationInputs[key];
    if (!input) {
        input = new QLineEdit(_model->rotationText(pair), this);
        input->setObjectName(QStringLiteral("pairRotation"));
        input->setPlaceholderText(QStringLiteral("0-360"));
        input->setClearButtonEnabled(false);
        input->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The card's index changes as pairs go; the key does not.
        connect(input, &QLineEdit::textEdited, this, [this, key](const QString& text) {
            // Finds the pair's present position by key: an input made for index 1 updates index 0
            // once the pair before it has been removed. If no pair has the key, the edit is
            // dropped.
            const auto& pairs = _model->pairs();
            for (int i = 0; i < pairs.size(); ++i) {
                if (pairControllerKey(pairs.at(i)) == key)
                    _model->updatePairRotationAngle(i, text);
            }
        });
    }
    return input;
}

// The index is captured by the remove and clockwise handlers, so it is right only while the cards
// match pairs(). A model change that moves pairs has to emit changed, so that _renderTargets
// builds the cards again with new indexes.
QWidget* FusionSavePage::_buildTargetPairCard(int index)
{
    const T& t = texts();
    const app::ThemeData& theme = app::activeTheme();
    const FusionSaveInitialPair pair = _model->pairs().at(index);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("pairCard"));
    card->setStyleSheet(QStringLiteral("QFrame#pairCard { border: 1px solid %1; border-radius: 8px; }")
                            .arg(theme.divider.name()));
    auto* column = new QVBoxLayout(card);

    auto* head = new QHBoxLayout;
    // Equal ids are written once: A7 and A7 give "A7", while A7 and B2 give "A7 / B2", master
    // first.
    const QString ids = pair.masterTargetId == pair.slaveTargetId
                            ? pair.masterTargetId
                            : pair.masterTargetId + QStringLiteral(" / ") + pair.slaveTargetId;
    QLabel* title = plainLabel(t.fusionTargetHead(ids));
    title->setObjectName(QStringLiteral("pairTitle"));
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    head->addWidget(title);
    const bool calibrated = pair.isCalibrated();
    QLabel* tag = plainLabel(calibrated ? t.fusionCalibrated() : t.fusionNotCalibrated());
    tag->setObjectName(QStringLiteral("pairCalibration"));
    const QColor tagColor = calibrated ? kSuccess : kWarning;
    tag->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1; padding: 1px 4px; font-size: 11px;")
                           .arg(tagColor.name()));
    head->addWidget(tag);
    head->addStretch(1);
    auto* remove = new QPushButton(t.fusionRemovePair());
    remove->setObjectName(QStringLiteral("pairRemove"));
    remove->setFlat(true);
    remove->setStyleSheet(QStringLiteral("color: %1;").arg(kError.name()));
    connect(remove, &QPushButton::clicked, this, [this, index] { _model->removePair(index); });
    head->addWidget(remove);
    column->addLayout(head);

    column->addWidget(divider());
    auto* halves = new QHBoxLayout;
    halves->addWidget(deviceTargetInfo(_model->deviceName(_model->masterDeviceId()), true, pair.c1TD, pair.c1TH), 1);
    halves->addWidget(divider(Qt::Vertical));
    halves->addWidget(deviceTargetInfo(_model->deviceName(_model->slaveDeviceId()), false, pair.c2TD, pair.c2TH), 1);
    column->addLayout(halves);

    column->addWidget(divider());
    auto* rotation = new QHBoxLayout;
    rotation->addWidget(plainLabel(t.fusionRotationAngle()));
    QLineEdit* angle = _rotationInput(index);
    rotation->addWidget(angle, 1);
    // Qt hides a widget when its parent changes, so an input taken over from an earlier card has
    // to be shown again explicitly.
    angle->show();
    rotation->addSpacing(16);
    rotation->addWidget(plainLabel(t.fusionClockwise()));
    auto* clockwise = new QCheckBox;
    clockwise->setObjectName(QStringLiteral("pairClockwise"));
    // Set before the handler is connected, so drawing a clockwise pair does not send an update
    // back to the model.
    clockwise->setChecked(pair.clockwise);
    connect(clockwise, &QCheckBox::toggled, this, [this, index](bool on) { _model->updatePairClockwise(index, on); });
    rotation->addWidget(clockwise);
    column->addLayout(rotation);
    return card;
}

QCoro::Task<> FusionSavePage::_showDevicePicker(bool isMaster)
{
    const T& t = texts();
    Clock& clock = _services.clock();
    // Loading is tested before emptiness, or a list that is empty just because it has not arrived
    // yet would be reported as having no devices.
    if (_model->loadingDevices()) {
        showToast(this, t.fusionDeviceListLoading(), clock);
        co_return;
    }
    if (_model->deviceOptions().isEmpty()) {
        showToast(this, t.fusionNoAvailableDevices(), clock);
        co_return;
    }
    WheelRequest request;
    request.title = isMaster ? t.fusionPickMasterDevice() : t.fusionPickSlaveDevice();
    // The row that comes back is passed to chooseDevice as an index, so the names have to stay in
    // the order of deviceOptions(), with none left out.
    for (const auto& option : _model->deviceOptions())
        request.options.append(option.name);
    request.startRow = _model->deviceRow(isMaster);
    // Made before the wait, because the page can be closed while the wheel is open. The guard is
    // tested before _model is touched, and a missing row ends the method with nothing changed.
    LifeGuard guard(this);
    const std::optional<int> row = co_await dialogsFor(this).pickRow(this, request);
    if (!guard || !row)
        co_return;
    // A new device is the one result that loads targets. A device already chosen for the other
    // side gives a toast, and the remaining two results need no action.
    switch (_model->chooseDevice(isMaster, *row)) {
    case FusionSaveModel::DeviceChoice::sameAsOther:
        showToast(this, texts().fusionSameDevices(), clock);
        break;
    case FusionSaveModel::DeviceChoice::changed:
        // The page can also go during this load, so code added after it needs its own test of the
        // guard.
        co_await _model->loadDeviceTargets(false);
        break;
    case FusionSaveModel::DeviceChoice::ignored:
    case FusionSaveModel::DeviceChoice::unchanged:
        break;
    }
}

QCoro::Task<> FusionSavePage::_showTargetPicker(bool isMaster)
{
    const T& t = texts();
    WheelRequest request;
    request.title = isMaster ? t.fusionPickMasterTarget() : t.fusionPickSlaveTarget();
    // The chosen row counts within this offered list, not within masterTargetOptions or
    // slaveTargetOptions, and choosePendingTarget receives it as such.
    request.options = _model->offeredTargetIds(isMaster);
    // _buildNewPairRow disables the selector in the same case; this test covers a list that became
    // empty after the row was drawn.
    if (request.options.isEmpty())
        co_return;
    request.startRow = _model->pendingTargetRow(isMaster);
    LifeGuard guard(this);
    const std::optional<int> row = co_await dialogsFor(this).pickRow(this, request);
    if (guard && row)
        _model->choosePendingTarget(isMaster, *row);
}

QCoro::Task<> FusionSavePage::_handleSave()
{
    if (_model->saving())
        co_return;
    // The typed texts are already in the model through the inputs' signals, so this does not
    // commit them; it takes the focus out of the form before a toast or the question appears.
    if (QWidget* focused = window()->focusWidget())
        focused->clearFocus();
    Clock& clock = _services.clock();
    // The result holds either a message for the user or the finished data; a message ends the save
    // before the question is asked.
    auto checked = _model->validateForm();
    if (const auto* message = std::get_if<QString>(&checked)) {
        showToast(this, *message, clock);
        co_return;
    }
    // This copy is what gets saved, so the data the user confirms is the data validated here,
    // whatever the model holds by then.
    const FusionSaveInitialData data = std::get<FusionSaveInitialData>(checked);
    const bool edit = _model->isEditMode();
    ConfirmRequest question;
    question.title = edit ? texts().fusionConfirmUpdate() : texts().fusionConfirmSave();
    question.message = edit ? texts().fusionUpdateQuestion() : texts().fusionSaveQuestion();
    // Captures the mode by value and not the page, so refilling the two texts does not depend on
    // the page.
    question.retranslate = [edit](ConfirmRequest& r) {
        r.title = edit ? texts().fusionConfirmUpdate() : texts().fusionConfirmSave();
        r.message = edit ? texts().fusionUpdateQuestion() : texts().fusionSaveQuestion();
    };
    LifeGuard guard(this);
    const bool confirmed = co_await dialogsFor(this).confirm(this, question);
    if (!guard || !confirmed)
        co_return;

    // Set after the answer, so a declined question leaves nothing to undo.
    _model->setSaving(true);
    // Keeps the success steps outside the try block, so an exception from them is not logged as a
    // failed save.
    bool saved = false;
    try {
        co_await _model->save(data);
        saved = true;
    } catch (const std::exception& e) {
        // Logged before the guard is tested, since the message needs just the data copy; the
        // failure is recorded even if the page was closed meanwhile. The toast does need the page.
        logFailure(QStringLiteral("保存融合配置失败(master=%1, slave=%2): ").arg(data.masterDeviceId, data.slaveDeviceId), e,
                   WithStack::yes);
        if (guard)
            showFailureToast(this, edit ? texts().fusionUpdateFailed() : texts().fusionSaveFailed(), e, clock);
    }
    if (!guard)
        co_return;
    // Cleared after success and failure alike, so that after a failed save the user can try again
    // with the form intact.
    _model->setSaving(false);
    if (!saved)
        co_return;
    showToast(this, edit ? texts().fusionUpdated() : texts().fusionSaved(), clock, ToastKind::success);
    // The value true tells the opener that a save took place. Without a router the page stays open
    // after the toast.
    if (shell::Router* router = shell::Router::of(this))
        router->popPage(this, true);
}

}  // namespace client
