/*
 * Builds the form that creates or edits a project, loads it, and saves it as an asset, a set of
 * server attributes and, for platform admins, a department assignment. The constructor lays out
 * the widgets and then starts the load, which fills the fields, the floor plans and the customer
 * choice. The pickers and the floor-plan upload change only the page's state as far as the project
 * is concerned; handleSave is what writes that state to it. Work that suspends checks a guard
 * before touching the page again, because the page may close meanwhile.
 */
#include "ui/pages/project/save_project_page.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/l10n/language_follower.h"
#include "base/log.h"
#include "cloud/service/asset_service.h"
#include "cloud/service/ziv_service.h"
#include "cloud/thingsboard_client.h"
#include "instrument/rpc/common/api_utils.h"
#include "model/monitoring_type.h"
#include "services/app_services.h"
#include "services/project/floor_plan_upload.h"
#include "services/project/project_info.h"
#include "services/tb_client_service.h"
#include "ui/components/app_bar.h"
#include "ui/components/failure_report.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/toast.h"
#include "ui/pages/project/department_choice.h"
#include "ui/pages/project/floor_plan_picture.h"
#include "ui/pages/project/save_outcome.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {

namespace {

using T = l10n::AppL10n;

QLabel* sectionTitle(l10n::Text text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    l10n::liveText(label, &QLabel::setText, text);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QLineEdit* input(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    l10n::liveText(field, &QLineEdit::setPlaceholderText, &T::pleaseEnter);
    return field;
}

QPushButton* choice(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 4px;"));
    return button;
}

// Only the ButtonText colour is overwritten. Text and PlaceholderText keep their values in the
// button's palette, so a later call can switch between hint and chosen value in either direction.
// The `hint` property records which of the two is showing.
void setChoiceText(QPushButton* button, const QString& text, bool hint)
{
    button->setText(text);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, button->palette().color(hint ? QPalette::PlaceholderText : QPalette::Text));
    button->setPalette(palette);
    button->setProperty("hint", hint);
}

}  // namespace

// The load is launched last because it writes into the fields and rows created here, and a
// coroutine may run its first steps at once. An absent project id selects the title for a new
// project; the load applies the same distinction, and also treats an empty id as new.
SaveProjectPage::SaveProjectPage(AppServices& services, std::optional<QString> projectId, QWidget* parent)
    : QWidget(parent), _services(services), _projectId(std::move(projectId))
{
    // Gives a new project its asset type; when an existing project is loaded, the whole asset is
    // replaced by the stored one.
    _asset.type = QString::fromLatin1(kProjectAssetType);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* top = new QHBoxLayout;
    _bar = new AppBar(QString(), this);
    l10n::liveText(_bar, &AppBar::setTitle, _projectId ? &T::editProject : &T::newProject);
    _save = new QPushButton(this);
    l10n::liveText(_save, &QPushButton::setText, &T::save);
    _save->setFlat(true);
    top->addWidget(_bar, 1);
    top->addWidget(_save);
    top->setContentsMargins(0, 0, 12, 0);
    outer->addLayout(top);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 16);
    column->addWidget(sectionTitle(&T::projectFloorPlan, body));

    _picture = new FloorPlanPicture(services.floorPlanImages(), FloorPlanPicture::Fill::fit, body);
    _picture->setFixedHeight(320);
    l10n::followLanguage(_picture, [picture = _picture] {
        const auto& t = T::of();
        picture->setEmptyTexts(t.uploadFloorPlanPrompt(), t.uploadFloorPlanHint());
    });
    _picture->setCursor(Qt::PointingHandCursor);
    // The picture's clicks and size changes are handled in eventFilter, which also places the
    // remove button.
    _picture->installEventFilter(this);
    // A child of the picture, so it floats over the image instead of taking space in the column. A
    // click on it goes to the button and does not open the file dialog.
    _removePlan = new QToolButton(_picture);
    _removePlan->setIcon(glyphIcon(Glyph::trash, 16, Qt::white));
    // The radius is half of the 24-pixel size set below, which makes the button a circle.
    _removePlan->setStyleSheet(QStringLiteral("QToolButton { background: #f56c6c; border-radius: 12px; }"));
    _removePlan->setFixedSize(24, 24);
    column->addWidget(_picture);

    column->addWidget(sectionTitle(&T::projectBasicInfo, body));
    _name = input(body);
    _type = choice(body);
    _code = input(body);
    _customerButton = choice(body);
    _manager = input(body);
    _managerPhone = input(body);
    _address = input(body);
    _remarks = input(body);
    column->addWidget(_row(&T::projectName, _name, true));
    column->addWidget(_row(&T::projectType, _type, true));
    column->addWidget(_row(&T::projectCode, _code, true));
    _customerRow = _row(&T::assignCustomer, _customerButton, false);
    // Stays hidden until the load has found out whether the account is a platform admin.
    _customerRow->hide();
    column->addWidget(_customerRow);
    column->addWidget(_row(&T::projectManager, _manager, false));
    column->addWidget(_row(&T::managerPhone, _managerPhone, false));
    column->addWidget(_row(&T::projectAddress, _address, false));
    column->addWidget(_row(&T::projectRemarks, _remarks, false));
    column->addStretch();
    scroll->setWidget(body);

    connect(_save, &QPushButton::clicked, this, [this] { launch(handleSave(), QStringLiteral("save project")); });
    connect(_type, &QPushButton::clicked, this, [this] { launch(pickType(), QStringLiteral("project type")); });
    connect(_customerButton, &QPushButton::clicked, this,
            [this] { launch(pickCustomer(), QStringLiteral("customer")); });
    connect(_removePlan, &QToolButton::clicked, this, &SaveProjectPage::removeFloorPlans);

    _showPlans();
    _showType();
    _showCustomer();
    // The choice rows show table texts ("Please select", type labels) that the helpers above don't follow.
    l10n::onLanguageChange(this, [this] {
        _showType();
        _showCustomer();
    });
    launch(loadProjectData(), QStringLiteral("load project"));
}

// Puts a label and its control side by side. `required` only adds the asterisk; the check for a
// value is made in handleSave, so the two must be kept in step.
QWidget* SaveProjectPage::_row(l10n::Text label, QWidget* control, bool required)
{
    // The control's parent is read before the layout takes the control in, because addWidget then
    // makes the row its parent.
    auto* row = new QWidget(control->parentWidget());
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    auto* text = new QLabel(row);
    l10n::followLanguage(text, [text, label, required] {
        const QString words = (T::of().*label)();
        text->setText(required ? words + QStringLiteral(" *") : words);
    });
    text->setFixedWidth(140);
    line->addWidget(text);
    line->addWidget(control, 1);
    return row;
}

// Turns a left-button release on the picture into an upload and consumes it. Other events,
// including the resize used to move the remove button, continue to the normal handling.
bool SaveProjectPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _picture) {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            launch(uploadFloorPlan(), QStringLiteral("upload floor plan"));
            return true;
        }
        // Keeps the button 8 pixels from the top and right edges: in a picture 360 wide, the
        // 24-wide button goes to x = 360 - 24 - 8 = 328.
        if (event->type() == QEvent::Resize)
            _removePlan->move(_picture->width() - _removePlan->width() - 8, 8);
    }
    return QWidget::eventFilter(watched, event);
}

// Works in two stages. The first reads the user and, for an existing project, its asset and
// details; a failure there ends the load. The second fetches departments for admins, and a failure
// there costs only the customer list. Unless it is cancelled or the page closes, each way out
// clears `_loading` and emits loaded() once.
QCoro::Task<> SaveProjectPage::loadProjectData()
{
    const LifeGuard guard(this);
    TbClientService& login = _services.tbClient();
    cloud::ThingsboardClient& cloud = _services.cloud();
    const auto& t = l10n::AppL10n::of();
    try {
        // Named: GCC 12 destroys a discarded co_await result twice.
        const std::optional<cloud::User> user = co_await login.syncCurrentUser();
        if (!guard)
            co_return;
        // Read after the sync, so that it reflects the user just fetched; it later decides both
        // the customer row and whether a save may assign a department.
        _admin = login.isPlatformAdmin();
        if (!_projectId || _projectId->isEmpty()) {
            // A new asset gets a generated name. The name typed by the user is stored as the
            // asset's label, so renaming a project later leaves this one alone.
            _asset.name = generateShortId(ShortIdType::project, _services.clock());
        } else {
            const QString id = *_projectId;
            const std::optional<cloud::Asset> asset = co_await cloud.getAssetService().getAsset(id);
            if (!guard)
                co_return;
            if (!asset) {
                showToast(this, t.unableToLoadProject(), _services.clock());
                // A missing project still ends the loading state, so whoever waits for loaded() is
                // not left waiting.
                _loading = false;
                Q_EMIT loaded();
                co_return;
            }
            _asset = *asset;
            cloud::AssetId projectId(id);
            const ProjectInfo project = co_await ProjectInfo::queryById(cloud, std::move(projectId));
            if (!guard)
                co_return;
            _name->setText(project.name);
            _code->setText(project.projectCode.value_or(QString()));
            _address->setText(project.location.value_or(QString()));
            _remarks->setText(project.description.value_or(QString()));
            _manager->setText(project.manager.value_or(QString()));
            _managerPhone->setText(project.managerPhone.value_or(QString()));
            _monitoringType = monitoringTypeCodeFromStoredValue(project.monitoringType);
            _plans = project.floorPlans.value_or(QList<FloorPlan>());
            _showType();
            _showPlans();
        }
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("加载项目信息失败: "), e, WithStack::no);
        if (guard) {
            showFailureToast(this, t.loadProjectFailed(), e, _services.clock());
            _loading = false;
            Q_EMIT loaded();
        }
        co_return;
    }

    _customerRow->setVisible(_admin);
    if (_admin) {
        try {
            // Stays empty for a new project, which has no id yet and so no owner to ask for.
            std::optional<cloud::ZivDepartment> owner;
            if (_asset.id) {
                const cloud::EntityId entity = *_asset.id;
                owner = co_await cloud.getZivService().getEntityOwnerDepartment(entity);
            }
            // The guard is checked once after both requests, since only locals are used between
            // them.
            QList<cloud::ZivDepartment> departments = co_await cloud.getZivService().getDepartments();
            if (!guard)
                co_return;
            _customer.departments = std::move(departments);
            _customer.setOwner(owner);
            _showCustomer();
        } catch (const Cancelled&) {
            throw;
        } catch (const std::exception& e) {
            logFailure(QStringLiteral("加载客户列表失败: "), e, WithStack::no);
            if (guard)
                showToast(this, t.loadCustomersFailed(), _services.clock(), ToastKind::failure);
        }
    }
    // Needed again here: the department request may have failed after the page closed, and its
    // catch block falls through to this point.
    if (!guard)
        co_return;
    _loading = false;
    Q_EMIT loaded();
}

// Validates name, code and type, then writes in sequence: the asset, its attributes, the
// department. The order matters because the later writes need the id that a new asset receives
// from the first. An error stops the sequence without undoing what was written; a second press
// carries on from what the page has recorded.
QCoro::Task<> SaveProjectPage::handleSave()
{
    if (_saving)
        co_return;
    const auto& t = l10n::AppL10n::of();
    const QString name = _name->text().trimmed();
    const QString code = _code->text().trimmed();
    if (name.isEmpty()) {
        showToast(this, t.enterProjectName(), _services.clock());
        co_return;
    }
    if (code.isEmpty()) {
        showToast(this, t.enterProjectCode(), _services.clock());
        co_return;
    }
    if (!_monitoringType) {
        showToast(this, t.selectProjectType(), _services.clock());
        co_return;
    }
    // Set once the checks have passed and before the first suspension, so a second press during
    // the writes returns at the top.
    _setSaving(true);
    const LifeGuard guard(this);
    cloud::ThingsboardClient& cloud = _services.cloud();
    // What Save was pressed on: an upload finishing meanwhile does not change it.
    const QList<FloorPlan> plans = _plans;
    // Blank optional fields are included too, so clearing the address, for example, replaces the
    // stored one instead of leaving it.
    Json attributes = Json::object();
    attributes["monitoringType"] = str(_monitoringType->trimmed());
    attributes["projectCode"] = str(code);
    attributes["location"] = str(_address->text().trimmed());
    attributes["floorPlans"] = floorPlansToJson(plans);
    attributes["manager"] = str(_manager->text().trimmed());
    attributes["managerPhone"] = str(_managerPhone->text().trimmed());
    attributes["description"] = str(_remarks->text().trimmed());
    // Without a value the assignment step below is skipped, which is the case for anyone who is
    // not a platform admin.
    const std::optional<QString> department = _admin ? _customer.changed() : std::nullopt;
    // Only locals after the first await: the page may close while the writes run.
    cloud::Asset working = _asset;
    const std::optional<QString> projectId = _projectId;
    std::exception_ptr failure;
    try {
        // The asset is written only when it is new or its label differs. Changing just the address
        // of a stored project skips this block and goes straight to the attributes.
        if (!working.id || working.label != name) {
            working.label = name;
            // A project the platform already stored keeps its id, so a second try never makes a second project.
            if (!working.id && projectId && !projectId->isEmpty())
                working.id = cloud::AssetId(*projectId);
            // The reply replaces the working copy because it carries the id the platform gave a
            // new asset.
            working = co_await cloud.getAssetService().saveAsset(working);
            // Remembering the stored asset makes a retry cheap and free of duplicates. If the
            // attributes fail after a new project was created, the next press finds an id and an
            // equal label, skips the asset and repeats only the attributes.
            if (guard)
                _asset = working;
        }
        if (!working.id)
            throw SaveFailure(t.projectWriteRefused());
        const cloud::EntityId entity = *working.id;
        co_await saveServerAttributes(cloud, entity, attributes, t.projectWriteRefused());
        if (department) {
            co_await assignToDepartment(cloud, entity, cloud::EntityType::ASSET, *department);
            // The chosen department becomes the loaded one only after the assignment has gone
            // through; a failure leaves loadedId as it was.
            if (guard)
                _customer.loadedId = department;
        }
    } catch (const Cancelled&) {
        // Cancellation is passed on and not reported as a failed save, so no toast or log entry is
        // made for it here.
        throw;
    } catch (const std::exception&) {
        // Kept as a pointer so that success and failure both leave through the single endSave call
        // below.
        failure = std::current_exception();
    }
    // The guard is read after the last suspension. Both callbacks capture `this`, which is sound
    // because endSave runs neither of them when the page is null.
    endSave(guard ? this : nullptr, _services.clock(),
            SaveTexts{QStringLiteral("保存项目失败: "), t.projectSaveFailed(), t.projectSaved()}, failure,
            [this] { _setSaving(false); }, [this] { Q_EMIT saved(); });
}

// Lets the user choose a picture and uploads it at once, but the result only enters the page's
// list; the project refers to it after the next save. Closing the file dialog without a choice
// ends quietly.
QCoro::Task<> SaveProjectPage::uploadFloorPlan()
{
    const LifeGuard guard(this);
    const auto& t = l10n::AppL10n::of();
    FileRequest request;
    request.title = t.projectFloorPlan();
    request.filters = QStringList{t.floorPlanPictures()};
    const std::optional<QString> path = co_await dialogsFor(this).pickFile(this, request);
    if (!path || !guard)
        co_return;
    const FloorPlanFileCheck check = checkFloorPlanFile(*path);
    // Size has its own warning toast. Other problems are thrown inside the try block below, so
    // they share the log entry and failure toast of a failed upload.
    if (check.problem == FloorPlanFileProblem::tooLarge) {
        showToast(this, t.imageTooLarge(), _services.clock(), ToastKind::warning);
        co_return;
    }
    try {
        if (check.problem != FloorPlanFileProblem::none)
            throw SaveFailure(check.reason);
        // The name is copied before the suspension and may still be empty, because an upload does
        // not require the form to be complete.
        const QString projectName = _name->text();
        FloorPlanFile file = check.file;
        // The namespace is needed: inside this class the plain name would find the member
        // function, which takes no arguments.
        FloorPlan plan = co_await client::uploadFloorPlan(_services.cloud(), std::move(file), projectName);
        if (!guard)
            co_return;
        // The new plan replaces the entire list, so a project loaded with several plans keeps just
        // this one once saved.
        _plans = QList<FloorPlan>{std::move(plan)};
        _showPlans();
        showToast(this, t.imageAdded(), _services.clock(), ToastKind::success);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("选择图片失败: "), e, WithStack::no);
        if (guard)
            showFailureToast(this, t.selectImageFailed(), e, _services.clock());
    }
}

// Clears all plans, not just the first one shown. The stored project keeps its plans until the
// next save writes the empty list.
void SaveProjectPage::removeFloorPlans()
{
    _plans.clear();
    _showPlans();
}

QCoro::Task<> SaveProjectPage::pickType()
{
    const LifeGuard guard(this);
    const auto& t = l10n::AppL10n::of();
    const QStringList& codes = monitoringTypeCodes();
    WheelRequest request;
    request.title = t.selectProjectTypeTitle();
    for (const QString& code : codes)
        request.options.append(monitoringTypeLabel(t, code));
    // indexOf gives -1 for a type that is not in the list, and the wheel then starts at row 0, as
    // it does when no type is chosen. A type at index 3 starts the wheel on row 3.
    request.startRow = _monitoringType ? std::max<int>(0, static_cast<int>(codes.indexOf(*_monitoringType))) : 0;
    const std::optional<int> row = co_await dialogsFor(this).pickRow(this, request);
    // No row means the choice was dismissed, and the range check protects the at() call below, so
    // in both cases the old type stays.
    if (!guard || !row || *row < 0 || *row >= codes.size())
        co_return;
    _monitoringType = codes.at(*row);
    _showType();
}

// Offers the departments fetched by the load, with the current choice passed along. A dismissed
// dialog changes nothing, and a new choice is sent to the platform only by handleSave.
QCoro::Task<> SaveProjectPage::pickCustomer()
{
    const LifeGuard guard(this);
    const std::optional<int> row =
        co_await pickDepartmentRow(this, _services.clock(), _customer.departments, _customer.chosenId);
    if (!guard || !row)
        co_return;
    _customer.choose(*row);
    _showCustomer();
}

// Keeps the flag and the button together: the flag stops handleSave when it is called in another
// way, the button shows the user that a save is running.
void SaveProjectPage::_setSaving(bool saving)
{
    _saving = saving;
    _save->setEnabled(!saving);
}

// Shows the first plan only, by its public link. The remove button follows that link, so it is
// hidden when the list is empty. Must be called after each change of `_plans`.
void SaveProjectPage::_showPlans()
{
    const FloorPlan* first = _plans.isEmpty() ? nullptr : &_plans.first();
    const std::optional<QString> link = first ? first->publicLink : std::nullopt;
    _picture->setLink(link);
    _removePlan->setVisible(link.has_value());
}

void SaveProjectPage::_showType()
{
    const auto& t = l10n::AppL10n::of();
    if (_monitoringType)
        setChoiceText(_type, monitoringTypeLabel(t, _monitoringType), false);
    else
        setChoiceText(_type, t.pleaseSelect(), true);
}

// Prefers the listed department, then a chosen name that has no entry in the list, and shows the
// unassigned hint only when there is neither.
void SaveProjectPage::_showCustomer()
{
    if (const cloud::ZivDepartment* department = _customer.listed())
        setChoiceText(_customerButton, department->name, false);
    else if (_customer.chosenName)
        setChoiceText(_customerButton, *_customer.chosenName, false);
    else
        setChoiceText(_customerButton, l10n::AppL10n::of().unassigned(), true);
}

}  // namespace client
