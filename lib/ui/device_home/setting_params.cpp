/*
 * Builds a three-tab settings panel whose values live in a SettingParamsForm, not in the controls.
 * A user edit calls a form setter, the form emits changed, and _render copies the values back into
 * the controls, so the form must exist before the pages are built. The observe block is present
 * only in advanced mode. Saving runs as a coroutine that reports by toast and closes the popup on
 * success; showSettingParams creates the panel from the device's current attribute and wires the
 * popup's confirm action to save().
 */
#include "ui/device_home/setting_params.h"

#include "base/async.h"
#include "base/config/app_config_bloc.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "services/app_services.h"
#include "state/wy_device_bloc.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/device_home/frequency_input_field.h"
#include "ui/device_home/measurement/cruise_stepper.h"
#include "ui/theme/divider.h"
#include "view_models/setting_params_form.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace client {
namespace {

using T = l10n::AppL10n;
constexpr int kHelpMarkSize = 16;
constexpr int kArrowSize = 18;
constexpr int kPageMargin = 16;
constexpr int kObserveLabelWidth = 200;

// Plain text format stops QLabel from guessing that a string with angle brackets is rich text.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// A table text, kept in the active language.
QLabel* plainLabel(l10n::Text text, QWidget* parent)
{
    QLabel* label = plainLabel(QString(), parent);
    l10n::liveText(label, &QLabel::setText, text);
    return label;
}

// Using a palette role instead of a fixed colour lets the note follow the theme.
QLabel* noteLabel(const QString& text, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel* noteLabel(l10n::Text text, QWidget* parent)
{
    QLabel* label = noteLabel(QString(), parent);
    l10n::liveText(label, &QLabel::setText, text);
    return label;
}

// The box has no text of its own because row() places the title beside it. It starts unchecked;
// _render gives it the form's state.
QCheckBox* switchBox(const char* name, QWidget* parent)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

// A title (with an optional description under it) at the left, `control` at the right.
QWidget* row(QWidget* title, QWidget* control, QWidget* parent)
{
    // The title takes all spare width, which pushes the control to the right edge. A null control
    // leaves the title alone in the row.
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->addWidget(title, 1);
    if (control)
        layout->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
    return line;
}

QWidget* titled(l10n::Text title, l10n::Text description, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(plainLabel(title, box));
    if (description)
        column->addWidget(noteLabel(description, box));
    return box;
}

// A page that scrolls inside the fixed tab area.
QScrollArea* scrollingPage(QWidget* content)
{
    // Created without a parent: adding it to the page stack gives it one, and setWidget makes the
    // area own its content. With the horizontal bar off, the content has to be resizable so that
    // labels wrap to the available width.
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    return area;
}

// The page area is the light base colour of the theme (white in the light one).
QVBoxLayout* pageColumn(QWidget* page)
{
    // The background role only shows on a plain widget when it fills its own background, so the
    // two calls belong together.
    page->setAutoFillBackground(true);
    page->setBackgroundRole(QPalette::Base);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(kPageMargin, 8, kPageMargin, 8);
    column->setSpacing(0);
    return column;
}

QPixmap questionMark(const QColor& ink)
{
    return paintGlyph(kHelpMarkSize, ink, [](QPainter& p) {
        p.drawEllipse(QRectF(2, 2, 20, 20));
        QFont font = p.font();
        font.setPixelSize(14);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
    });
}

}  // namespace

SettingParams::SettingParams(WyDeviceAttribute attribute, WyDeviceBloc& device, bool advanced, Clock& clock,
                             QWidget* parent)
    : QWidget(parent), _device(device), _clock(clock), _form(new SettingParamsForm(std::move(attribute), advanced, this))
{
    // The form was created in the initialiser list as a child of this panel, so it is ready for
    // the page builders below, which read its values and connect to its setters.
    setObjectName(QStringLiteral("settingParams"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _tabs = new QTabBar(this);
    _tabs->setObjectName(QStringLiteral("settingParamsTabs"));
    _tabs->setExpanding(true);
    _tabs->setDrawBase(false);
    // The tabs are added blank because setTabText does nothing for an index that does not exist
    // yet.
    for (int i = 0; i < 3; ++i)
        _tabs->addTab(QString());
    l10n::followLanguage(_tabs, [tabs = _tabs] {
        const l10n::AppL10n& t = l10n::AppL10n::of();
        tabs->setTabText(0, t.paramsMeasurement());
        tabs->setTabText(1, t.paramsVisionSensor());
        tabs->setTabText(2, t.paramsEnvironment());
    });
    // Pages change by tapping a tab only: no wheel or swipe.
    _tabs->installEventFilter(this);
    column->addWidget(_tabs);

    // One fixed height for the three pages keeps the panel from changing size when the tab
    // changes; taller content scrolls.
    _pages = new QStackedWidget(this);
    _pages->setObjectName(QStringLiteral("settingParamsPages"));
    _pages->setFixedHeight(kPageHeight);
    // The order has to match the tab texts above, since the tab index is passed straight on as the
    // page index.
    _pages->addWidget(scrollingPage(_buildMeasurementPage()));
    _pages->addWidget(scrollingPage(_buildVisionPage()));
    _pages->addWidget(scrollingPage(_buildEnvironmentPage()));
    column->addWidget(_pages);
    // No initial sync is needed: both the tab bar and the stack already stand at index 0.
    connect(_tabs, &QTabBar::currentChanged, _pages, &QStackedWidget::setCurrentIndex);

    connect(_form, &SettingParamsForm::changed, this, &SettingParams::_render);
    // The sign notes under the two direction switches depend on both language and state, so they
    // are written by _render and need a fresh pass when the language changes.
    l10n::onLanguageChange(this, [this] { _render(); });
    // Must come after the three builders, because _render dereferences controls from each page.
    _render();
}

int SettingParams::currentPage() const
{
    return _pages->currentIndex();
}

QList<QToolButton*> SettingParams::helpMarks() const
{
    return _helpMarks;
}

// The switches are connected here but get their state later from _render, which blocks their
// signals, so building the page does not write to the form. The frequency field and the steppers
// take their starting values from the form directly.
QWidget* SettingParams::_buildMeasurementPage()
{
    const SettingParamsValues& v = _form->values();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("measurementPage"));
    QVBoxLayout* column = pageColumn(page);

    _sampling = switchBox("samplingSwitch", page);
    column->addWidget(row(plainLabel(&T::paramsSampling, page), _sampling, page));
    connect(_sampling, &QCheckBox::toggled, _form, &SettingParamsForm::setStableSample);

    _frequency = new FrequencyInputField(v.maxSampleFreq, page);
    column->addWidget(row(plainLabel(&T::paramsSamplingFrequency, page), _frequency, page));
    connect(_frequency, &FrequencyInputField::frequencyChanged, _form, &SettingParamsForm::setMaxSampleFreq);

    // Outside advanced mode the block is not built; _render tests _observe to know whether it may
    // touch these controls.
    if (_form->advanced())
        column->addWidget(_buildObserveDispSettings(page));
    column->addWidget(new app::Divider(page));

    _filter = switchBox("filterSwitch", page);
    column->addWidget(row(titled(&T::paramsFilterSettings, &T::paramsFilterDescription, page), _filter, page));
    connect(_filter, &QCheckBox::toggled, _form, &SettingParamsForm::setFilterOn);
    // Both steppers share this container so that a single setVisible in _render hides or shows
    // them with the filter switch.
    _windows = new QWidget(page);
    auto* windows = new QVBoxLayout(_windows);
    windows->setContentsMargins(0, 0, 0, 6);
    _minor = new CruiseStepper(&l10n::AppL10n::paramsSmall, kFilterWindowMin, kFilterWindowMax, int(v.minorWindow), _windows);
    _minor->setObjectName(QStringLiteral("smallWindow"));
    _major = new CruiseStepper(&l10n::AppL10n::paramsLarge, kFilterWindowMin, kFilterWindowMax, int(v.majorWindow), _windows);
    _major->setObjectName(QStringLiteral("largeWindow"));
    windows->addWidget(_minor);
    windows->addWidget(_major);
    column->addWidget(_windows);
    connect(_minor, &CruiseStepper::valueEdited, _form, &SettingParamsForm::setMinorWindow);
    connect(_major, &CruiseStepper::valueEdited, _form, &SettingParamsForm::setMajorWindow);
    column->addWidget(new app::Divider(page));

    _directionToggle = new QToolButton(page);
    _directionToggle->setObjectName(QStringLiteral("directionToggle"));
    _directionToggle->setAutoRaise(true);
    _directionToggle->setIconSize(QSize(kArrowSize, kArrowSize));
    _directionToggle->setCursor(Qt::PointingHandCursor);
    auto* header = row(titled(&T::paramsDirection, &T::paramsDirectionDescription, page), _directionToggle, page);
    // The whole row toggles, not only its arrow.
    header->setCursor(Qt::PointingHandCursor);
    // Labels leave a mouse release unhandled, so it travels up to the header, where eventFilter
    // turns it into a toggle. The arrow button consumes its own release and toggles through
    // clicked, so one click never counts twice.
    header->installEventFilter(this);
    header->setObjectName(QStringLiteral("directionHeader"));
    column->addWidget(header);
    connect(_directionToggle, &QToolButton::clicked, _form, &SettingParamsForm::toggleDirectionSection);

    _directions = new QWidget(page);
    auto* directions = new QVBoxLayout(_directions);
    directions->setContentsMargins(0, 0, 0, 0);
    _sigmaX = switchBox("leftRightSwitch", _directions);
    // Left empty because the wording depends on the switch: _render picks the text for the
    // direction that currently counts as positive.
    _sigmaXNote = noteLabel(QString(), _directions);
    auto* leftRight = new QWidget(_directions);
    auto* leftRightColumn = new QVBoxLayout(leftRight);
    leftRightColumn->setContentsMargins(0, 0, 0, 0);
    leftRightColumn->addWidget(plainLabel(&T::paramsLeftRight, leftRight));
    leftRightColumn->addWidget(_sigmaXNote);
    directions->addWidget(row(leftRight, _sigmaX, _directions));
    _sigmaY = switchBox("upDownSwitch", _directions);
    _sigmaYNote = noteLabel(QString(), _directions);
    auto* upDown = new QWidget(_directions);
    auto* upDownColumn = new QVBoxLayout(upDown);
    upDownColumn->setContentsMargins(0, 0, 0, 0);
    upDownColumn->addWidget(plainLabel(&T::paramsUpDown, upDown));
    upDownColumn->addWidget(_sigmaYNote);
    directions->addWidget(row(upDown, _sigmaY, _directions));
    column->addWidget(_directions);
    connect(_sigmaX, &QCheckBox::toggled, _form, &SettingParamsForm::setSigmaXDirection);
    connect(_sigmaY, &QCheckBox::toggled, _form, &SettingParamsForm::setSigmaYDirection);

    // Takes up the leftover height so that the rows stay at the top when sections are collapsed.
    column->addStretch(1);
    return page;
}

QWidget* SettingParams::_buildObserveDispSettings(QWidget* parent)
{
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("observeDispSettings"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _observe = switchBox("observeSwitch", block);
    column->addWidget(row(_buildObserveLabel(&T::paramsObserveDisp, &T::paramsObserveDispHelp, block), _observe, block));
    connect(_observe, &QCheckBox::toggled, _form, &SettingParamsForm::setObserveDisp);

    auto* input = new QWidget(block);
    auto* inputRow = new QHBoxLayout(input);
    inputRow->setContentsMargins(0, 0, 0, 0);
    inputRow->setSpacing(4);
    _observeInterval = new QLineEdit(_form->values().observeDispInterval, input);
    _observeInterval->setObjectName(QStringLiteral("observeInterval"));
    _observeInterval->setFixedWidth(kIntervalInputWidth);
    _observeInterval->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _observeInterval->setInputMethodHints(Qt::ImhDigitsOnly);
    // The input hint above only influences on-screen keyboards, so the validator is what keeps
    // other characters out. The pattern also accepts an empty field, so the user can clear it
    // before typing a new number; it sets no upper limit.
    _observeInterval->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), _observeInterval));
    inputRow->addWidget(_observeInterval);
    inputRow->addWidget(plainLabel(&T::kitSecond, input));
    column->addWidget(
        row(_buildObserveLabel(&T::paramsObserveInterval, &T::paramsObserveIntervalHelp, block), input, block));
    // textEdited is used so that the setText in _render does not come back to the form as an edit.
    connect(_observeInterval, &QLineEdit::textEdited, _form, &SettingParamsForm::setObserveDispInterval);
    return block;
}

QWidget* SettingParams::_buildObserveLabel(l10n::Text text, l10n::Text help, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    QLabel* label = plainLabel(QString(), box);
    l10n::followLanguage(label, [label, text] {
        const QString shown = (l10n::AppL10n::of().*text)();
        label->setText(shown);
        // The tooltip carries the full wording in case the height limit cuts it off. For the
        // width, a text 150 wide asks for 152, while one 300 wide asks for 200 and wraps.
        label->setToolTip(shown);
        // One line while it fits beside the control, at most two after that.
        label->setMinimumWidth(std::min(label->fontMetrics().horizontalAdvance(shown) + 2, kObserveLabelWidth));
    });
    // Caps the label at two lines, measured once with the font it has at this moment.
    label->setMaximumHeight(2 * label->fontMetrics().lineSpacing());
    auto* mark = new QToolButton(box);
    mark->setObjectName(QStringLiteral("helpMark"));
    mark->setAutoRaise(true);
    mark->setIcon(QIcon(questionMark(palette().color(QPalette::PlaceholderText))));
    mark->setIconSize(QSize(kHelpMarkSize, kHelpMarkSize));
    mark->setCursor(Qt::PointingHandCursor);
    line->addWidget(label);
    line->addWidget(mark, 0, Qt::AlignVCenter);
    line->addStretch(1);
    // Marks are collected in build order, so helpMarks() lists the observe switch's mark before
    // the interval's. The list stays empty outside advanced mode.
    _helpMarks.append(mark);
    // The mark and the text pointer are captured by value because the lambda runs long after this
    // method has returned. Passing this as context drops the connection when the panel is
    // destroyed.
    connect(mark, &QToolButton::clicked, this, [this, mark, help] { _showHelp(mark, help); });
    return box;
}

void SettingParams::_showHelp(QToolButton* mark, l10n::Text help)
{
    // A Qt::Popup window closes on a click outside it, and WA_DeleteOnClose then frees it, so no
    // pointer to it is kept.
    auto* popover = new QFrame(this, Qt::Popup);
    popover->setObjectName(QStringLiteral("helpPopover"));
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFrameShape(QFrame::StyledPanel);
    popover->setFixedWidth(kPopoverWidth);
    auto* column = new QVBoxLayout(popover);
    column->setContentsMargins(10, 8, 10, 8);
    column->addWidget(plainLabel(help, popover));
    // With the width fixed, this lets the height follow the wrapped help text.
    popover->adjustSize();
    // Centres the popover under the mark. With a mark 20 wide and a popover 240 wide, the left
    // edge lies 10 - 120 = -110 from the mark's left edge, and the top touches the mark's bottom.
    popover->move(mark->mapToGlobal(QPoint(mark->width() / 2 - kPopoverWidth / 2, mark->height())));
    popover->show();
}

QWidget* SettingParams::_buildVisionPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("visionSensorPage"));
    QVBoxLayout* column = pageColumn(page);
    // The stepper gets its range and starting value here; later form changes reach it through
    // setValue in _render.
    _threshold = new CruiseStepper(&l10n::AppL10n::paramsThreshold, kBrightnessThresholdMin, kBrightnessThresholdMax,
                                   int(_form->values().brightnessThreshold), page);
    _threshold->setObjectName(QStringLiteral("threshold"));
    column->addWidget(_threshold);
    connect(_threshold, &CruiseStepper::valueEdited, _form, &SettingParamsForm::setBrightnessThreshold);
    column->addStretch(1);
    return page;
}

QWidget* SettingParams::_buildEnvironmentPage()
{
    const SettingParamsValues& v = _form->values();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("environmentPage"));
    QVBoxLayout* column = pageColumn(page);

    _envInterval = new CruiseStepper(&l10n::AppL10n::paramsEnvInterval, kEnvReportIntervalMin, kEnvReportIntervalMax,
                                     int(v.reportEnvStatusInterval), page);
    _envInterval->setObjectName(QStringLiteral("envInterval"));
    column->addWidget(_envInterval);
    column->addWidget(noteLabel(&T::paramsEnvIntervalRange, page));
    connect(_envInterval, &CruiseStepper::valueEdited, _form, &SettingParamsForm::setReportEnvStatusInterval);

    _thermostat = switchBox("thermostatSwitch", page);
    column->addWidget(row(plainLabel(&T::paramsThermostat, page), _thermostat, page));
    connect(_thermostat, &QCheckBox::toggled, _form, &SettingParamsForm::setThermostatEnabled);

    column->addWidget(plainLabel(&T::paramsTargetTemp, page));
    auto* input = new QWidget(page);
    auto* inputRow = new QHBoxLayout(input);
    inputRow->setContentsMargins(0, 4, 0, 4);
    _targetTemp = new QLineEdit(v.targetTemp, input);
    _targetTemp->setObjectName(QStringLiteral("targetTemp"));
    _targetTemp->setPlaceholderText(QStringLiteral("2.0°C"));
    _targetTemp->setClearButtonEnabled(true);
    _targetTemp->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    inputRow->addWidget(_targetTemp, 1);
    inputRow->addWidget(new QLabel(QStringLiteral("°C"), input));
    column->addWidget(input);
    // textChanged also fires for setText, so a write from _render calls the setter again with the
    // value just shown. The comparison in _render ends that round, because the text then already
    // matches. No validator is set, so the form receives whatever is typed.
    connect(_targetTemp, &QLineEdit::textChanged, _form, &SettingParamsForm::setTargetTemp);

    column->addStretch(1);
    return page;
}

// Copies the whole form into the controls on every change, including the control the user is just
// editing. Each write must therefore leave an unchanged control undisturbed and must not start
// another edit.
void SettingParams::_render()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    const SettingParamsValues& v = _form->values();
    // setChecked emits toggled, which would call a form setter in the middle of rendering. The
    // blocker silences the box only until the lambda returns.
    const auto show = [](QCheckBox* box, bool on) {
        const QSignalBlocker quiet(box);
        box->setChecked(on);
    };
    show(_sampling, v.stableSample);
    _frequency->setFrequency(v.maxSampleFreq);
    if (_observe) {
        show(_observe, v.observeDisp);
        // Writing equal text would still move the cursor to the end, which would disturb typing in
        // the middle of the number.
        if (_observeInterval->text() != v.observeDispInterval)
            _observeInterval->setText(v.observeDispInterval);
        // Read-only rather than disabled, so the interval can still be selected and copied while
        // the upload is off.
        _observeInterval->setReadOnly(!v.observeDisp);
        // Greyed while the upload is off.
        _observeInterval->setStyleSheet(v.observeDisp ? QString()
                                                      : QStringLiteral("QLineEdit { background: palette(midlight); color: palette(dark); }"));
    }
    show(_filter, v.filterOn);
    _windows->setVisible(v.filterOn);
    _minor->setValue(int(v.minorWindow));
    _major->setValue(int(v.majorWindow));
    // Drawn anew on each pass, since the chevron depends on the expanded state and its ink on the
    // current palette.
    _directionToggle->setIcon(glyphIcon(v.directionExpanded ? Glyph::chevronDown : Glyph::chevronRight, kArrowSize,
                                        palette().color(QPalette::WindowText)));
    _directions->setVisible(v.directionExpanded);
    show(_sigmaX, v.sigmaXDirection);
    show(_sigmaY, v.sigmaYDirection);
    // The switch selects which way counts as positive: on means left, off means right. The next
    // line does the same with up and down.
    _sigmaXNote->setText(v.sigmaXDirection ? t.paramsLeftPositive() : t.paramsRightPositive());
    _sigmaYNote->setText(v.sigmaYDirection ? t.paramsUpPositive() : t.paramsDownPositive());
    _threshold->setValue(int(v.brightnessThreshold));
    _envInterval->setValue(int(v.reportEnvStatusInterval));
    show(_thermostat, v.thermostatEnabled);
    // The check protects the cursor and also stops the textChanged connection from looping back
    // here endlessly.
    if (_targetTemp->text() != v.targetTemp)
        _targetTemp->setText(v.targetTemp);
    // Confirm is disabled while a save is running. The first call comes from the constructor,
    // before the panel sits in any popup, so setConfirmEnabled has to cope with that.
    setConfirmEnabled(this, !_form->saving());
}

bool SettingParams::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the wheel event before QTabBar can use it to switch tabs.
    if (watched == _tabs && event->type() == QEvent::Wheel)
        return true;
    // The header is a local of the page builder, not a member, so it is recognised by its object
    // name. Renaming it there without changing this test would leave only the arrow working.
    if (watched->objectName() == QLatin1String("directionHeader") && event->type() == QEvent::MouseButtonRelease) {
        _form->toggleDirectionSection();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Starts the coroutine without waiting for it, so the confirm handler returns while the save is
// still in progress.
void SettingParams::save()
{
    launch(_save(), QStringLiteral("SettingParams.save"));
}

QCoro::Task<> SettingParams::_save()
{
    // The popup may be closed and the panel destroyed while the save is awaited, so the guard is
    // set up before the first suspension.
    const LifeGuard guard(this);
    Clock& clock = _clock;
    // Keeping the task in a named local stores it in the coroutine frame for the whole wait.
    auto saving = _form->save(_device);
    const SettingParamsOutcome outcome = co_await std::move(saving);
    // Nothing that belongs to the panel may be touched between the resume and this check.
    if (!guard)
        co_return;
    const l10n::AppL10n& t = l10n::AppL10n::of();
    switch (outcome.result) {
    case SettingParamsSaved::invalid:
        // Only an invalid form brings its own message; the panel stays open so that the value can
        // be corrected.
        showToast(this, outcome.message, clock);
        break;
    case SettingParamsSaved::saved:
        showToast(this, t.operationSuccessful(), clock, ToastKind::success);
        // Comes last because closing may end the panel's life; the toast above still needs it as
        // its anchor.
        closePopup(this);
        break;
    case SettingParamsSaved::failed:
        showToast(this, t.operationFailed(), clock, ToastKind::failure);
        break;
    // Stays silent, as the save already in progress reports its own result.
    case SettingParamsSaved::busy:
        break;
    }
}

// Returns null and opens nothing while the device has no attribute yet, so callers must check the
// result before using it.
PopupWrap* showSettingParams(QWidget* anchor, WyDeviceBloc& device, AppServices& services)
{
    const std::optional<WyDeviceAttribute>& attribute = device.state().deviceAttribute;
    if (!attribute)
        return nullptr;
    // An unset advancedMode counts as off. The flag is read once, so changing it later does not
    // alter an open panel.
    const bool advanced = services.config().state().advancedMode.value_or(false);
    // The attribute is copied into the panel, so device updates that arrive while it is open do
    // not overwrite the user's edits.
    auto* panel = new SettingParams(*attribute, device, advanced, services.clock());
    // The confirm action holds a bare pointer to the panel, so it must not run after the panel is
    // gone.
    auto* popup = new PopupWrap(l10n::AppL10n::of().paramsTitle(), panel, SettingParams::kWidth,
                                [panel] { panel->save(); });
    popup->setObjectName(QStringLiteral("settingParamsPopup"));
    l10n::liveText(popup->titleLabel(), &QLabel::setText, &l10n::AppL10n::paramsTitle);
    showPopup(anchor, popup);
    return popup;
}

}  // namespace client
