/*
 * Lets the user rename a device, move it to another project and, as an administrator, change its
 * department. The constructor builds the form and launches loadInitialData(), which fills
 * _projects and _customer and then swaps the spinner for the form. The pickers change only the
 * choices held in memory; handleSave() is what writes them to the cloud. _loading and _saving
 * together decide whether Save is enabled. The page may be closed during an await, so the
 * coroutines test a LifeGuard before they touch members again.
 */
#include "ui/pages/project/device_modify_page.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "cloud/service/asset_service.h"
#include "cloud/service/entity_relation_service.h"
#include "cloud/service/ziv_service.h"
#include "cloud/thingsboard_client.h"
#include "services/app_services.h"
#include "services/tb_client_service.h"
#include "ui/components/app_bar.h"
#include "ui/components/failure_report.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/spinner.h"
#include "ui/components/toast.h"
#include "ui/pages/project/department_choice.h"
#include "ui/pages/project/device_form_rows.h"
#include "ui/pages/project/save_outcome.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace client {

namespace {

// The lookup, the new relation and the deletion in handleSave() share this type; they must agree,
// or a save would leave old relations behind.
const QString kContains = QStringLiteral("Contains");

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #ebeef5;"));
    return line;
}

}  // namespace

DeviceModifyPage::DeviceModifyPage(AppServices& services, cloud::PlatformDevice device,
                                   std::optional<cloud::AssetId> projectId, QString displayName, QWidget* parent)
    : QWidget(parent), _services(services), _device(std::move(device))
{
    const auto& t = l10n::AppL10n::of();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _bar = new AppBar(t.editDeviceTitle(), this);
    outer->addWidget(_bar);

    // The spinner and the form sit in the same layout with the same stretch, and _setLoading()
    // shows one of them at a time.
    _progress = new Spinner(32, palette().color(QPalette::Highlight), 3, &services.clock(), this);
    outer->addWidget(_progress, 1, Qt::AlignCenter);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Hiding the scroll area hides all the fields at once. The Save button lies outside it, so it
    // stays visible during a load and is disabled instead.
    _form = scroll;
    outer->addWidget(scroll, 1);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 16);
    auto* card = new QFrame(body);
    card->setObjectName(QStringLiteral("deviceBasicCard"));
    card->setStyleSheet(QStringLiteral("#deviceBasicCard { background: palette(base); border-radius: 8px; }"));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(12, 12, 12, 12);
    auto* note = new QLabel(requiredMarkText(QString(), t.requiredIndicator().mid(1)));
    note->setTextFormat(Qt::RichText);
    cardColumn->addWidget(deviceFormHeader(Glyph::article, new QLabel(t.projectBasicInfo()), note, card));
    _name = new QLineEdit(card);
    _name->setPlaceholderText(t.pleaseEnter());
    _project = client::deviceSelector(card);
    _department = client::deviceSelector(card);
    cardColumn->addWidget(deviceFormRow(t.deviceNameField(), _name, true, card));
    cardColumn->addWidget(divider(card));
    cardColumn->addWidget(deviceFormRow(t.deviceProjectField(), _project, true, card));
    _departmentDivider = divider(card);
    cardColumn->addWidget(_departmentDivider);
    _departmentRow = deviceFormRow(t.assignCustomer(), _department, false, card);
    cardColumn->addWidget(_departmentRow);
    alignFormLabels(card);
    column->addWidget(card);
    column->addStretch();
    scroll->setWidget(body);

    auto* bottom = new QWidget(this);
    auto* bottomLine = new QVBoxLayout(bottom);
    bottomLine->setContentsMargins(16, 8, 16, 12);
    _save = new QPushButton(t.save(), bottom);
    _save->setMinimumHeight(44);
    bottomLine->addWidget(_save);
    outer->addWidget(bottom);

    connect(_project, &QPushButton::clicked, this, [this] { launch(showProjectPicker(), QStringLiteral("project")); });
    connect(_department, &QPushButton::clicked, this,
            [this] { launch(showDepartmentPicker(), QStringLiteral("customer")); });
    connect(_save, &QPushButton::clicked, this, [this] { launch(handleSave(), QStringLiteral("save device")); });

    // A blank display name falls back to the device's own name, so the field does not open empty
    // for a named device.
    const QString shown = displayName.trimmed();
    _name->setText(shown.isEmpty() ? _device.name : shown);
    // An empty string stands for no project; handleSave() refuses to save in that state.
    _chosenProjectId = projectId ? projectId->id() : QString();
    // Hidden until loadInitialData() has settled whether the user may assign a department.
    _departmentRow->hide();
    _departmentDivider->hide();
    _showChoices();
    // This comes last because a QCoro task starts running at the call: loadInitialData() already
    // uses _progress, _form and _save before its first await.
    launch(loadInitialData(), QStringLiteral("load device edit"));
}

bool DeviceModifyPage::_canAssignCustomer() const
{
    return _services.tbClient().isPlatformAdmin();
}

// Collects the results in locals and moves them into the members after the last await, so the page
// does not show a half-loaded mix. A failed step shows a toast or is logged, and the load goes on
// with what it has.
QCoro::Task<> DeviceModifyPage::loadInitialData()
{
    const LifeGuard guard(this);
    _setLoading(true);
    TbClientService& login = _services.tbClient();
    cloud::ThingsboardClient& cloud = _services.cloud();
    const auto& t = l10n::AppL10n::of();
    try {
        // Named: GCC 12 destroys a discarded co_await result twice.
        const std::optional<cloud::User> user = co_await login.syncCurrentUser();
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        // The administrator rule then goes by the user held, if any.
        logFailure(QStringLiteral("加载项目列表失败: "), e, WithStack::no);
    }
    if (!guard)
        co_return;

    QList<ProjectInfo> projects;
    const ProjectStreamEnd end = co_await ProjectInfo::loadProjects(cloud.getEntityQueryService(),
                                                                    [&projects](const ProjectInfo& project) {
                                                                        projects.append(project);
                                                                        return true;
                                                                    });
    if (!guard)
        co_return;
    // Projects of the same name keep the order in which they arrived. Upper case sorts before
    // lower case, so "Zoo" comes before "area".
    std::stable_sort(projects.begin(), projects.end(),
                     [](const ProjectInfo& a, const ProjectInfo& b) { return a.name < b.name; });
    // The projects received before the failure are kept and can still be chosen.
    if (end == ProjectStreamEnd::failed) {
        debugLog(QStringLiteral("加载项目列表失败: ") + QStringLiteral("the project list ended early"));
        showToast(this, t.loadProjectListFailed(), _services.clock(), ToastKind::failure);
    }

    // Starts from the list already held, so a failed read leaves the earlier departments in place.
    QList<cloud::ZivDepartment> departments = _customer.departments;
    std::optional<cloud::ZivDepartment> owner;
    const bool admin = _canAssignCustomer();
    // Tells "read, and there is no owner" from "could not be read". Both leave owner empty, but
    // only the first may overwrite the owner held in _customer.
    bool ownerRead = false;
    if (admin) {
        try {
            if (_device.id) {
                const cloud::EntityId entity = *_device.id;
                owner = co_await cloud.getZivService().getEntityOwnerDepartment(entity);
            }
            // Set between the two requests: if only the department list fails, the owner just read
            // is still stored below.
            ownerRead = true;
            QList<cloud::ZivDepartment> read = co_await cloud.getZivService().getDepartments();
            departments = std::move(read);
        } catch (const Cancelled&) {
            throw;
        } catch (const std::exception& e) {
            logFailure(QStringLiteral("加载客户列表失败: "), e, WithStack::no);
            if (guard)
                showToast(this, t.loadCustomersFailed(), _services.clock(), ToastKind::failure);
        }
        if (!guard)
            co_return;
    }

    _projects = std::move(projects);
    if (admin) {
        _customer.departments = std::move(departments);
        if (ownerRead)
            _customer.setOwner(owner);
    }
    // A project that is not in the list gives way to the first one in sorted order. With "p9"
    // chosen and the list holding Alpha (p2) and Beta (p5), p2 becomes the choice. An empty list
    // leaves the id as it was.
    const bool known = std::any_of(_projects.begin(), _projects.end(),
                                   [this](const ProjectInfo& p) { return p.id.id() == _chosenProjectId; });
    if (!known && !_projects.isEmpty())
        _chosenProjectId = _projects.first().id.id();
    _departmentRow->setVisible(admin);
    _departmentDivider->setVisible(admin);
    _showChoices();
    _setLoading(false);
    // Emitted once the members, texts and flags are settled, so a listener can read the finished
    // state. A page closed during the load does not get this far.
    Q_EMIT loaded();
}

// An id that is not in the loaded list shows the same text as no choice.
QString DeviceModifyPage::projectDisplayText() const
{
    for (const ProjectInfo& project : _projects) {
        if (project.id.id() == _chosenProjectId)
            return project.name;
    }
    return l10n::AppL10n::of().pleaseSelect();
}

// Goes from the best source to the weakest: the name in the loaded list, then the name kept with
// the choice, then a text saying the customer is unavailable. Without an id it asks the user to
// select.
QString DeviceModifyPage::departmentDisplayText() const
{
    const auto& t = l10n::AppL10n::of();
    if (!_customer.chosenId || _customer.chosenId->isEmpty())
        return t.pleaseSelect();
    if (const cloud::ZivDepartment* department = _customer.listed())
        return department->name;
    if (_customer.chosenName && !_customer.chosenName->isEmpty())
        return *_customer.chosenName;
    return t.currentCustomerUnavailable();
}

QCoro::Task<> DeviceModifyPage::showProjectPicker()
{
    const LifeGuard guard(this);
    const auto& t = l10n::AppL10n::of();
    if (_projects.isEmpty()) {
        showToast(this, t.noAvailableProjects(), _services.clock());
        co_return;
    }
    WheelRequest request;
    request.title = t.selectProjectTitle();
    for (int i = 0; i < _projects.size(); ++i) {
        request.options.append(_projects[i].name);
        // Opens the wheel on the present choice. If no project matches, startRow keeps its
        // default.
        if (_projects[i].id.id() == _chosenProjectId)
            request.startRow = i;
    }
    const std::optional<int> row = co_await dialogsFor(this).pickRow(this, request);
    // _projects is a member and may have changed while the dialog was open, so the row is checked
    // against its present size.
    if (!guard || !row || *row < 0 || *row >= _projects.size())
        co_return;
    _chosenProjectId = _projects[*row].id.id();
    _showChoices();
}

// Records the picked row in _customer and refreshes the texts; nothing is sent until Save.
QCoro::Task<> DeviceModifyPage::showDepartmentPicker()
{
    const LifeGuard guard(this);
    const std::optional<int> row =
        co_await pickDepartmentRow(this, _services.clock(), _customer.departments, _customer.chosenId);
    if (!guard || !row)
        co_return;
    _customer.choose(*row);
    _showChoices();
}

// Checks the input, then writes the name, the relations and the department in that order. The
// writes go on if the page closes; only the parts that touch the page are then left out.
QCoro::Task<> DeviceModifyPage::handleSave()
{
    // The method is public and can be called without the button, so the disabled button alone
    // would not keep out a second save.
    if (_saving || _loading)
        co_return;
    const auto& t = l10n::AppL10n::of();
    const QString name = _name->text().trimmed();
    if (name.isEmpty()) {
        showToast(this, t.enterDeviceName(), _services.clock());
        co_return;
    }
    if (_chosenProjectId.isEmpty()) {
        showToast(this, t.selectDeviceProject(), _services.clock());
        co_return;
    }
    // The last check before _setSaving(true). The refusals up to here return early and leave Save
    // enabled.
    if (!_device.id || _device.id->id().isEmpty()) {
        showToast(this, t.invalidDeviceId(), _services.clock());
        co_return;
    }
    _setSaving(true);
    const LifeGuard guard(this);
    cloud::ThingsboardClient& cloud = _services.cloud();
    // Only locals after the first await: the page may close while the writes run.
    const cloud::EntityId device = *_device.id;
    const cloud::AssetId project(_chosenProjectId);
    // The department is written only for an administrator, and only if it changed to a non-empty
    // id; otherwise department stays empty and that step is skipped.
    const std::optional<QString> changed = _customer.changed();
    const std::optional<QString> department =
        _canAssignCustomer() && changed && !changed->isEmpty() ? changed : std::nullopt;
    // Stays null on success. It carries the error out of the handler so that success and failure
    // both end in the one endSave() call below.
    std::exception_ptr failure;
    try {
        Json attributes = Json::object();
        attributes["deviceName"] = str(name);
        co_await saveServerAttributes(cloud, device, std::move(attributes), t.deviceNameRefused());

        cloud::EntityRelationService& relations = cloud.getEntityRelationService();
        // Read before a new relation is saved, so the loop below goes over the relations that
        // existed before this save.
        const QList<cloud::EntityRelation> containing = co_await relations.findByTo(device, kContains);
        // Both the entity type and the id must match. If p1 and p2 contain the device and p2 is
        // chosen, kept is true, no relation is added, and only p1 is considered for deletion.
        const bool kept = std::any_of(containing.begin(), containing.end(), [&project](const cloud::EntityRelation& r) {
            return r.from.entityType() == cloud::EntityType::ASSET && r.from.id() == project.id();
        });
        if (!kept) {
            cloud::EntityRelation relation(project, device, kContains);
            co_await relations.saveRelation(std::move(relation));
        }
        for (const cloud::EntityRelation& relation : containing) {
            if (relation.from.entityType() != cloud::EntityType::ASSET || relation.from.id() == project.id())
                continue;
            const QString source = relation.from.id();
            try {
                // The relation tells only that its source is an asset, so the asset is read to
                // learn its type. One that is not found or is not a project keeps its relation.
                const std::optional<cloud::Asset> asset = co_await cloud.getAssetService().getAsset(source);
                if (asset && asset->type == QLatin1String(kProjectAssetType)) {
                    const cloud::EntityId from = relation.from;
                    co_await relations.deleteRelation(from, kContains, device);
                }
            } catch (const Cancelled&) {
                throw;
            } catch (const std::exception& e) {
                // Caught inside the loop, so the remaining relations are still handled and the
                // save is not failed by this one.
                logFailure(QStringLiteral("删除旧项目关系失败(%1): ").arg(source), e, WithStack::no);
            }
        }
        if (department) {
            co_await assignToDepartment(cloud, device, cloud::EntityType::DEVICE, *department);
            // _customer belongs to the page, so it is updated only while the page exists, although
            // the assignment has already been made.
            if (guard)
                _customer.loadedId = department;
        }
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // A closed page is handed over as null. Both callbacks capture this, so they may run only
    // while the page lives.
    endSave(guard ? this : nullptr, _services.clock(),
            SaveTexts{QStringLiteral("保存设备失败: "), t.projectSaveFailed(), t.projectSaved()}, failure,
            [this] { _setSaving(false); }, [this] { Q_EMIT saved(); });
}

void DeviceModifyPage::_setLoading(bool loading)
{
    _loading = loading;
    _progress->setVisible(loading);
    _form->setVisible(!loading);
    // Both flags count, here and in _setSaving(), so ending one activity does not enable Save
    // while the other still runs.
    _save->setEnabled(!_loading && !_saving);
}

void DeviceModifyPage::_setSaving(bool saving)
{
    _saving = saving;
    _save->setEnabled(!_loading && !_saving);
}

void DeviceModifyPage::_showChoices()
{
    const auto& t = l10n::AppL10n::of();
    const QString project = projectDisplayText();
    // The last argument marks a text that stands in for a missing choice. It is found by comparing
    // with the fallback texts of the two display methods, so a new fallback there has to be added
    // here too.
    setSelectorText(_project, project, project == t.pleaseSelect());
    const QString department = departmentDisplayText();
    setSelectorText(_department, department,
                    department == t.pleaseSelect() || department == t.currentCustomerUnavailable());
}

}  // namespace client
