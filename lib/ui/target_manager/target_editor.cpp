/*
 * Shows a form over a dimmed backdrop and turns what the user enters into a Target. Text and
 * switches live in their widgets, while the target model, path, point, role and link live in the
 * _selected* members and _targetModel; draft() joins both into one value. Saving runs save(),
 * _confirmLinkThenSend() and _send() in that order, with up to two questions between them, and the
 * holder's callbacks then lead to _close() or _saveFailed(). Replies and dialog answers can arrive
 * late, so their callbacks hold a QPointer and also test _closed. The combo boxes are refilled
 * from the members, so a refill does not lose a choice.
 */
#include "ui/target_manager/target_editor.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "instrument/rpc/m7/m7_wy_api_client.h"
#include "model/device_capabilities.h"
#include "services/app_services.h"
#include "state/target_bloc.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/list_tile.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/popup_wrap.h"
#include "ui/components/toast.h"
#include "ui/shell/router.h"
#include "ui/target_manager/target_editor_choices.h"
#include "ui/target_manager/target_model_picker.h"
#include "ui/target_manager/top_message.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr qreal kPanelWidth = 520;
constexpr qreal kConfirmWidth = 400;
constexpr int kEditIconSide = 20;
const QColor kRequiredColor(0xE5, 0x39, 0x35);
const QColor kHintColor(0x9E, 0x9E, 0x9E);

// Gives 0 while the keyboard is hidden, so _placePanel() then works with the full height.
qreal keyboardHeight()
{
    const QInputMethod* input = QGuiApplication::inputMethod();
    return input && input->isVisible() ? input->keyboardRectangle().height() : 0;
}

// Our own label text, with the red mark of a required field.
QString labelHtml(const QString& text, bool required)
{
    // The text goes into a rich-text label, so it is escaped first; a "<" in a translation would
    // otherwise be read as markup.
    QString html = text.toHtmlEscaped();
    if (required)
        html += QStringLiteral("<span style=\"color:%1\">%2</span>")
                    .arg(kRequiredColor.name(), l10n::AppL10n::of().requiredMark().toHtmlEscaped());
    return html;
}

QLabel* newFieldLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    return label;
}

QLineEdit* newNumberField(QWidget* parent, const QString& name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    // The hint only steers on-screen keyboards and rejects nothing; other text can still be typed,
    // and the input is checked when saving.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

QComboBox* newBox(QWidget* parent, const QString& name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    // Keeps the width of the box independent of its longest entry, so long path or point texts do
    // not widen the form.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

// The entries shown, the selected one current (none: the hint). A selected value no
// entry carries is shown as a plain entry, so the box shows what a save sends.
void fillCruiseBox(QComboBox* box, QList<CruiseEntry> entries, std::optional<qint64> selected,
                   QString (l10n::AppL10n::*plain)(const QString&) const)
{
    // Index -1 means no current entry, which lets the placeholder show. With entries 1, 2, 3 and 7
    // selected, the loop finds nothing, 7 is appended at index 3 and becomes current.
    int current = -1;
    for (int i = 0; selected && i < entries.size() && current < 0; ++i) {
        if (entries[i].value == *selected)
            current = i;
    }
    if (selected && current < 0) {
        entries.append({(l10n::AppL10n::of().*plain)(QString::number(*selected)), *selected});
        current = static_cast<int>(entries.size()) - 1;
    }
    // Clearing and refilling move the current index along the way. Listeners are kept out of that,
    // and the final index is set only once every entry is in.
    const QSignalBlocker block(box);
    box->clear();
    for (const auto& entry : entries)
        box->addItem(entry.text, QVariant::fromValue<qlonglong>(entry.value));
    box->setCurrentIndex(current);
}

}  // namespace

// Members come first, then the form, its values, the connections and finally the texts.
// _buildForm() reads _create, _opened and _rotatable, so these must be initialised before the body
// runs.
TargetEditor::TargetEditor(AppServices& services, bool create, Target target, TargetBloc& bloc, QString model,
                           QWidget* parent)
    : QWidget(parent),
      _clock(services.clock()),
      _bloc(&bloc),
      _create(create),
      _opened(std::move(target)),
      _rotatable(DeviceSpec::checkRotatable(model))
{
    setObjectName(QStringLiteral("targetEditor"));
    const TargetEditorDraft initial = TargetEditorDraft::fromTarget(_opened);
    // These must be set before the id field gets its text: on rotatable models that change already
    // triggers _refreshChoices(), which reads them.
    _targetModel = initial.targetModel;
    _selectedPath = initial.cruisingPath;
    _selectedPoint = initial.cruisingPoint;
    _selectedRole = initial.role;
    _selectedLink = initial.linkId;

    _panel = new PopupWrap(QString(), _buildForm(), kPanelWidth, {}, this);
    _panel->setObjectName(QStringLiteral("targetEditorPanel"));
    _editIcon = new QLabel(_panel);
    _editIcon->setPixmap(glyphPixmap(Glyph::pencil, kEditIconSide, palette().color(QPalette::WindowText)));
    _editIcon->setGeometry(16, (PopupWrap::kTitleRowHeight - kEditIconSide) / 2, kEditIconSide, kEditIconSide);
    QMargins titleMargins = _panel->titleLabel()->contentsMargins();
    // 16 + 20 + 8 = 44, so the title text starts 8 pixels to the right of the icon.
    titleMargins.setLeft(16 + kEditIconSide + 8);
    _panel->titleLabel()->setContentsMargins(titleMargins);
    _editIcon->raise();

    _id->setText(initial.targetId);
    _distance->setText(initial.distance);
    _height->setText(initial.height);
    _weight->setText(initial.weight);
    _basePoint->setChecked(initial.basePoint);
    _skip->setChecked(initial.skipMeasurement);
    _adaptive->setChecked(initial.selfAdaption);

    connect(_panel->closeButton(), &QAbstractButton::clicked, this, [this] { _close(std::nullopt); });
    connect(_cancel, &QPushButton::clicked, this, [this] { _close(std::nullopt); });
    connect(_save, &QPushButton::clicked, this, &TargetEditor::save);
    connect(_modelRow, &ListTile::clicked, this, &TargetEditor::openModelPicker);
    // Targets added, changed or removed elsewhere alter the fallback paths, the points and the
    // link candidates, so each new state rebuilds them.
    connect(&bloc, &TargetBloc::stateChanged, this, [this] { _refreshChoices(); });
    connect(QGuiApplication::inputMethod(), &QInputMethod::keyboardRectangleChanged, this, &TargetEditor::_placePanel);

    _retranslate();
    _refreshChoices();
    // The request can outlast the page, so the coroutine gets a guarded pointer and its own client
    // object instead of using members.
    if (_rotatable)
        launch(_loadOptions(this, M7WyApiClient(services.instrument())), QStringLiteral("cruise path options"));
}

TargetEditor::~TargetEditor()
{
    // Covers a page destroyed without passing through _close(); the pointer is null if the dialog
    // is already gone.
    if (_dialog)
        _dialog->close();
}

// Suspends until the page is popped; the value given to popPage() in _close() is what arrives
// here.
QCoro::Task<std::optional<Target>> TargetEditor::open(QWidget* anchor, AppServices& services, bool create,
                                                      Target target, TargetBloc& bloc, QString model)
{
    shell::Router* router = shell::Router::of(anchor);
    if (!router)
        co_return std::nullopt;
    auto* page = new TargetEditor(services, create, std::move(target), bloc, std::move(model));
    const QVariant value = co_await router->pushPage(page);
    // Closing without a result passes an invalid QVariant, whose type is not Target, so every such
    // close ends up as nullopt.
    if (value.metaType() != QMetaType::fromType<Target>())
        co_return std::nullopt;
    co_return value.value<Target>();
}

// Static, because the editor may be destroyed while the reply is awaited; after the co_await it is
// reached only through the QPointer.
QCoro::Task<> TargetEditor::_loadOptions(QPointer<TargetEditor> editor, M7WyApiClient api)
{
    std::optional<AvailableCruisePathData> options;
    try {
        const GetAvailableCruisePathOptionsResponse reply = co_await api.getAvailableCruisePathOptions();
        options = reply.data;
    } catch (const Cancelled&) {
        co_return;
    } catch (...) {
        debugLog(QStringLiteral("获取巡航路径失败"));
    }
    // Tested before either outcome is used, so a closed page neither shows a toast nor refills its
    // boxes. A page can be closed and still exist for a while, hence both conditions.
    if (!editor || editor->_closed)
        co_return;
    if (!options) {
        // _options stays empty here, so the boxes keep the entries derived from the known targets
        // and the form remains usable.
        showToast(editor, l10n::AppL10n::of().loadCruisePathsFailed(), editor->_clock, ToastKind::failure);
        co_return;
    }
    editor->_options = std::move(options);
    editor->_refreshChoices();
}

// Creates the widgets without their texts, which _retranslate() fills in. The constructor sets
// values and connects the buttons afterwards, so every field it touches must exist when this
// returns.
QWidget* TargetEditor::_buildForm()
{
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("targetEditorForm"));
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(6);

    _idLabel = newFieldLabel(form);
    _id = new QLineEdit(form);
    _id->setObjectName(QStringLiteral("targetIdField"));
    _id->setClearButtonEnabled(_create);
    // Only a new target can be given an id; when changing one, the field just shows the id it was
    // opened with.
    _id->setReadOnly(!_create);
    layout->addWidget(_idLabel);
    layout->addWidget(_id);

    _modelRow = new ListTile({}, form);
    _modelRow->setObjectName(QStringLiteral("targetModelRow"));
    _modelRow->titleLabel()->setTextFormat(Qt::RichText);
    auto* trailing = new QWidget(_modelRow);
    auto* trailingLayout = new QHBoxLayout(trailing);
    trailingLayout->setContentsMargins(0, 0, 0, 0);
    trailingLayout->setSpacing(4);
    _modelValue = new QLabel(trailing);
    _modelValue->setObjectName(QStringLiteral("targetModelValue"));
    // A model name is shown literally, even if it contains characters that look like markup.
    _modelValue->setTextFormat(Qt::PlainText);
    auto* arrow = new QLabel(trailing);
    arrow->setPixmap(glyphPixmap(Glyph::chevronRight, 16, kHintColor));
    trailingLayout->addWidget(_modelValue);
    trailingLayout->addWidget(arrow);
    _modelRow->setTrailing(trailing);
    _modelRow->setCursor(Qt::PointingHandCursor);
    layout->addWidget(_modelRow);

    _distanceLabel = newFieldLabel(form);
    _distance = newNumberField(form, QStringLiteral("distanceField"));
    layout->addWidget(_distanceLabel);
    layout->addWidget(_distance);
    _heightLabel = newFieldLabel(form);
    _height = newNumberField(form, QStringLiteral("heightField"));
    layout->addWidget(_heightLabel);
    layout->addWidget(_height);

    // On other models the cruise labels and boxes stay null, so code that touches them has to test
    // _rotatable first.
    if (_rotatable)
        layout->addWidget(_buildCruiseRows(form));

    // Takes the member pointers by reference so that it can assign them. A click anywhere on the
    // row is passed to the check box, which makes the whole row act as the switch.
    auto switchRow = [&](ListTile*& row, QCheckBox*& box, const QString& name) {
        row = new ListTile({}, form);
        box = new QCheckBox(row);
        box->setObjectName(name);
        row->setTrailing(box);
        connect(row, &ListTile::clicked, box, &QCheckBox::click);
        layout->addWidget(row);
    };
    switchRow(_basePointRow, _basePoint, QStringLiteral("basePointSwitch"));
    switchRow(_skipRow, _skip, QStringLiteral("skipMeasurementSwitch"));
    switchRow(_adaptiveRow, _adaptive, QStringLiteral("adaptiveSwitch"));

    _weightLabel = newFieldLabel(form);
    _weight = newNumberField(form, QStringLiteral("weightField"));
    layout->addWidget(_weightLabel);
    layout->addWidget(_weight);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 12, 0, 0);
    buttons->setSpacing(16);
    _cancel = new QPushButton(form);
    _cancel->setObjectName(QStringLiteral("targetEditorCancel"));
    _cancel->setProperty("kind", QStringLiteral("light"));
    _save = new QPushButton(form);
    _save->setObjectName(QStringLiteral("targetEditorSave"));
    _save->setProperty("kind", QStringLiteral("primary"));
    for (QPushButton* button : {_cancel, _save}) {
        button->setMinimumHeight(36);
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button, 1);
    }
    layout->addLayout(buttons);
    return form;
}

// The handlers listen to activated, which only user choices emit. Refills and setCurrentIndex()
// therefore never write back into the _selected* members.
QWidget* TargetEditor::_buildCruiseRows(QWidget* parent)
{
    auto* rows = new QWidget(parent);
    rows->setObjectName(QStringLiteral("cruiseRows"));
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    _pathLabel = newFieldLabel(rows);
    _path = newBox(rows, QStringLiteral("pathBox"));
    _pointLabel = newFieldLabel(rows);
    _point = newBox(rows, QStringLiteral("pointBox"));
    _roleLabel = newFieldLabel(rows);
    _role = newBox(rows, QStringLiteral("roleBox"));
    // The code is kept as item data and the text stays empty until _retranslate(), which sets
    // items 0, 1 and 2 by index. The order here and there must match.
    for (const char* role : {"MP", "RP", "CP"})
        _role->addItem(QString(), QString::fromLatin1(role));
    _linkLabel = newFieldLabel(rows);
    _link = newBox(rows, QStringLiteral("linkBox"));
    // A link, once set, stays.
    _link->setEnabled(!_opened.linkId);
    const std::pair<QLabel*, QComboBox*> pairs[] = {{_pathLabel, _path}, {_pointLabel, _point}, {_roleLabel, _role}, {_linkLabel, _link}};
    for (const auto& [label, box] : pairs) {
        layout->addWidget(label);
        layout->addWidget(box);
    }

    connect(_path, &QComboBox::activated, this, [this](int index) {
        _selectedPath = _path->itemData(index).toLongLong();
        // Points belong to a path, so a point number from the previous path must not carry over.
        // The refresh then offers the points of the new path with none selected.
        _selectedPoint.reset();
        _refreshChoices();
    });
    connect(_point, &QComboBox::activated, this,
            [this](int index) { _selectedPoint = _point->itemData(index).toLongLong(); });
    connect(_role, &QComboBox::activated, this, [this](int index) {
        const QString role = _role->itemData(index).toString();
        _selectedRole = role.isEmpty() ? QStringLiteral("MP") : role;
    });
    connect(_link, &QComboBox::activated, this, [this](int index) {
        const QVariant value = _link->itemData(index);
        // The "none" entry carries an invalid QVariant, which becomes nullopt, as distinct from a
        // link holding an empty string.
        _selectedLink = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
    });
    // The candidates leave out the id being typed.
    connect(_id, &QLineEdit::textChanged, this, [this] { _refreshChoices(); });
    return rows;
}

// Numbers are returned as the raw text typed; checkDraft() judges them. Without cruise rows, the
// path, point, role and link are still those taken from the opened target, since nothing else
// writes them.
TargetEditorDraft TargetEditor::draft() const
{
    TargetEditorDraft d;
    d.targetId = _id->text();
    d.targetModel = _targetModel;
    d.distance = _distance->text();
    d.height = _height->text();
    d.weight = _weight->text();
    d.basePoint = _basePoint->isChecked();
    d.skipMeasurement = _skip->isChecked();
    d.selfAdaption = _adaptive->isChecked();
    d.cruisingPath = _selectedPath;
    d.cruisingPoint = _selectedPoint;
    d.role = _selectedRole;
    d.linkId = _selectedLink;
    return d;
}

// Runs at construction, on a language change and after a model is picked, so it must be repeatable
// and leave entered values alone. The path, point and link entries are translated by
// _refreshChoices() instead.
void TargetEditor::_retranslate()
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    _panel->titleLabel()->setText(_create ? t.addTarget() : t.targetSetting());
    _idLabel->setText(labelHtml(t.targetId(), true));
    _modelRow->setTitle(labelHtml(t.targetModel(), true));
    // The label doubles as a placeholder: the hint appears in grey until a model is chosen, and
    // clearing the style sheet restores the normal colour.
    const bool chosen = !_targetModel.isEmpty();
    _modelValue->setText(chosen ? _targetModel : t.selectTargetModelHint());
    _modelValue->setStyleSheet(chosen ? QString() : QStringLiteral("color: %1;").arg(kHintColor.name()));
    _distanceLabel->setText(labelHtml(t.targetDeviceDistance() + t.meterSuffix(), true));
    _heightLabel->setText(labelHtml(t.altitudeDifference() + t.meterSuffix(), true));
    if (_rotatable) {
        _pathLabel->setText(labelHtml(t.paths(), true));
        _path->setPlaceholderText(t.pathSelectHint());
        _pointLabel->setText(labelHtml(t.points(), true));
        _point->setPlaceholderText(t.pointSelectHint());
        _roleLabel->setText(labelHtml(t.targetRole(), false));
        _role->setItemText(0, t.roleMeasuringPoint());
        _role->setItemText(1, t.referencePoint());
        _role->setItemText(2, t.roleControlPoint());
        _role->setCurrentIndex(std::max<int>(0, _role->findData(_selectedRole)));
        _linkLabel->setText(labelHtml(t.linkedTarget(), false));
        _link->setPlaceholderText(t.none());
    }
    _basePointRow->setTitle(t.referencePoint());
    _skipRow->setTitle(t.skipMeasurement());
    _adaptiveRow->setTitle(t.adaptive());
    _weightLabel->setText(labelHtml(t.fillLightWeight(), false));
    _weight->setPlaceholderText(t.fillLightWeightHint());
    _cancel->setText(t.cancel());
    _save->setText(_create ? t.create() : t.save());
}

// Rebuilds three boxes from the options, the known targets and the _selected* members, and changes
// none of these. That lets it run on every keystroke in the id field.
void TargetEditor::_refreshChoices()
{
    if (!_rotatable || _closed)
        return;
    // The holder is tracked by a QPointer; once it is gone the list is simply empty.
    const QList<SameObject<Target>> targets = _bloc ? _bloc->state().targets : QList<SameObject<Target>>();
    const CruiseChoices choices = cruiseChoices(_options, targets, _selectedPath);
    fillCruiseBox(_path, choices.paths, _selectedPath, &l10n::AppL10n::pathEntry);
    // Without a path the point box stays empty, whatever point the target had.
    fillCruiseBox(_point, choices.points, _selectedPath ? _selectedPoint : std::nullopt, &l10n::AppL10n::pointEntry);

    // Trimmed, so that spaces around a typed id do not let the target be offered as its own link.
    const QList<LinkEntry> links = linkedTargetChoices(targets, _id->text().trimmed(), _selectedLink);
    const QSignalBlocker block(_link);
    _link->clear();
    // Entry 0 is "none". The count is read before the item is added, so it equals the index that
    // item is about to get.
    int current = 0;
    for (const auto& entry : links) {
        if (entry.value == _selectedLink)
            current = _link->count();
        _link->addItem(entry.text, entry.value ? QVariant(*entry.value) : QVariant());
    }
    _link->setCurrentIndex(current);
}

void TargetEditor::openModelPicker()
{
    if (_closed)
        return;
    // The picker may answer after the page is gone or closed, so the callback checks both before
    // storing the model.
    QPointer<TargetEditor> guard(this);
    _dialog = showTargetModelPicker(this, _targetModel, [guard](const QString& model) {
        if (!guard || guard->_closed)
            return;
        guard->_targetModel = model;
        guard->_retranslate();
    });
}

// Validates first and asks second, so a question is only put for input that could be sent. Each
// failed check shows a message and leaves the form open as it was.
void TargetEditor::save()
{
    if (_saving || _closed)
        return;
    const l10n::AppL10n& t = l10n::AppL10n::of();
    const TargetEditorDraft d = draft();
    const QList<SameObject<Target>> known = _bloc ? _bloc->state().targets : QList<SameObject<Target>>();
    // The result holds either the message to show or the checked values, never both.
    const auto checked = checkDraft(d, _create, known);
    if (const auto* failure = std::get_if<QString>(&checked)) {
        showTopMessage(this, *failure, _clock);
        return;
    }
    const CheckedDraft values = std::get<CheckedDraft>(checked);
    if (_rotatable) {
        // Path and point go together or not at all. Path 2 without a point asks for the point; a
        // point without a path, which an opened target may bring along, asks for the path.
        if (d.cruisingPath.has_value() != d.cruisingPoint.has_value()) {
            showTopMessage(this, d.cruisingPath ? t.pointSelect() : t.pathSelect(), _clock);
            return;
        }
        // After the check above, no path also means no point. That is allowed, but only once the
        // user confirms it.
        if (!d.cruisingPath) {
            _ask(_create ? t.addTarget() : t.targetSetting(), t.pathNotSelected() + QStringLiteral(" / ") + t.pointNotSelected(),
                 [this, d, values] { _confirmLinkThenSend(d, values); });
            return;
        }
    }
    _confirmLinkThenSend(d, values);
}

// Compares with the link the target was opened with: from none to "P2" brings up the question,
// while an unchanged link is sent straight away.
void TargetEditor::_confirmLinkThenSend(const TargetEditorDraft& draft, const CheckedDraft& checked)
{
    if (draft.linkId != _opened.linkId) {
        const l10n::AppL10n& t = l10n::AppL10n::of();
        _ask(t.confirm(), t.linkedTargetIsFinal(), [this, draft, checked] { _send(draft, checked); });
        return;
    }
    _send(draft, checked);
}

// Runs onConfirm only while the page is open. The callers' lambdas capture a raw this and rely on
// that check; they also carry copies of the draft, so what is sent is what was checked.
void TargetEditor::_ask(const QString& title, const QString& text, std::function<void()> onConfirm)
{
    QPointer<TargetEditor> guard(this);
    const ConfirmRequest ask{title, text, QString(), false, kConfirmWidth};
    PopupWrap* question = ConfirmDialog::ask(this, ask, [guard, onConfirm = std::move(onConfirm)] {
        if (guard && !guard->_closed)
            onConfirm();
    });
    // Kept so that closing the page takes an open question with it. A second question asked from
    // the first one's answer replaces the pointer.
    _dialog = ModalOverlay::holding(question);
}

void TargetEditor::_send(const TargetEditorDraft& draft, const CheckedDraft& checked)
{
    // Checked again because time may have passed since save() while a question was open.
    if (_saving || _closed)
        return;
    if (!_bloc) {
        _saveFailed(std::nullopt);
        return;
    }
    const Target target = draftTarget(_opened, draft, checked);
    // Set before the target is handed over, so that a callback running inside add() already finds
    // the saving state and can undo it.
    _setSaving(true);
    QPointer<TargetEditor> guard(this);
    auto live = [guard] { return guard && !guard->_closed; };
    TargetMessageCallback onFailure = [guard, live](const std::optional<QString>& message) {
        if (live())
            guard->_saveFailed(message);
    };
    if (_create) {
        // No value means full success, an empty string a refusal without a reason, and other text
        // the reason.
        TargetMessageCallback onDone = [guard, live, target](const std::optional<QString>& refused) {
            if (!live())
                return;
            if (refused) {
                const l10n::AppL10n& t = l10n::AppL10n::of();
                const QString text = refused->isEmpty() ? t.targetCreatedPathFailed() : t.targetCreatedPathFailedReason(*refused);
                showToast(guard, text, guard->_clock, ToastKind::failure);
            }
            // Closes in both cases: even when the path was refused, the target itself counts as
            // created and is returned to the opener.
            guard->_close(target);
        };
        _bloc->add(TargetCreated{target, std::move(onDone), std::move(onFailure)});
    } else {
        std::function<void()> onSuccess = [guard, live, target] {
            if (live())
                guard->_close(target);
        };
        _bloc->add(TargetUpdated{target, std::move(onSuccess), std::move(onFailure)});
    }
}

void TargetEditor::_setSaving(bool saving)
{
    _saving = saving;
    _save->setEnabled(!saving);
}

// The page stays open with its input and the button is enabled again, so the user can retry. An
// empty message is treated like a missing one.
void TargetEditor::_saveFailed(const std::optional<QString>& message)
{
    _setSaving(false);
    const l10n::AppL10n& t = l10n::AppL10n::of();
    const bool withMessage = message && !message->isEmpty();
    showToast(this, withMessage ? t.saveTargetFailedMessage(*message) : t.saveTargetFailed(), _clock, ToastKind::failure);
}

void TargetEditor::_close(const std::optional<Target>& result)
{
    if (_closed)
        return;
    // Set before anything else, so callbacks triggered by closing the dialog or popping the page
    // are dropped and a second call does nothing.
    _closed = true;
    if (_dialog)
        _dialog->close();
    // The invalid QVariant is what open() turns into nullopt.
    const QVariant value = result ? QVariant::fromValue(*result) : QVariant();
    if (shell::Router* router = shell::Router::of(this))
        router->popPage(this, value);
}

void TargetEditor::changeEvent(QEvent* event)
{
    // Translated texts can change the content height, so the panel is placed again after they are
    // set.
    if (event->type() == QEvent::LanguageChange) {
        _retranslate();
        _refreshChoices();
        _placePanel();
    }
    QWidget::changeEvent(event);
}

void TargetEditor::mousePressEvent(QMouseEvent* event)
{
    // Remembers where the press began. A drag that starts inside the panel, such as selecting
    // text, does not close the page when released beside it.
    _backdropPressed = !_panel->geometry().contains(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void TargetEditor::mouseReleaseEvent(QMouseEvent* event)
{
    const bool outside = !_panel->geometry().contains(event->position().toPoint());
    // Both press and release must fall outside the panel; moving back onto it before letting go
    // cancels the close.
    if (_backdropPressed && outside)
        _close(std::nullopt);
    _backdropPressed = false;
    QWidget::mouseReleaseEvent(event);
}

void TargetEditor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 90));
}

void TargetEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _placePanel();
}

// The width is settled first because the content height depends on it, for instance through
// wrapped text.
void TargetEditor::_placePanel()
{
    const QSizeF area(size());
    const qreal keyboard = keyboardHeight();
    const qreal width = popupBounds(area, keyboard, kPanelWidth).width;
    // toAlignedRect() rounds outwards, so no fraction is cut off: a left edge of 140.5 with width
    // 520 becomes 140 with width 521.
    _panel->setGeometry(popupGeometry(area, keyboard, kPanelWidth, _panel->contentHeight(width)).toAlignedRect());
}

}  // namespace client
