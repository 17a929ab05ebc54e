/*
 * Builds the work-order form and runs its actions. The title and description stay in their fields
 * until submit reads them, while the type, the related entities and the attachment go into _form
 * as they change, and _showRefs and _showAttachment draw from it. The longer actions are
 * coroutines, and one that touches the page after an await first asks its LifeGuard whether the
 * page still exists. submit checks the text and hands over to _createWorkorder or
 * _updateWorkorder, which lock the button through _setSubmitting and end in _finishSave on
 * success.
 */
#include "ui/pages/workorder/save_workorder_page.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "cloud/service/workorder_service.h"
#include "cloud/thingsboard_client.h"
#include "model/workorder_vocabulary.h"
#include "services/app_services.h"
#include "ui/components/app_bar.h"
#include "ui/components/failure_report.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/screen_dialogs.h"
#include "ui/components/toast.h"
#include "ui/pages/workorder/workorder_ref_selector_sheet.h"
#include "ui/pages/workorder/workorder_views.h"
#include "ui/shell/router.h"
#include "ui/theme/divider.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {

namespace {

// One cap in pixels for both the form column and the submit button, so that neither stretches
// across a wide window.
constexpr int kContentMaxWidth = 760;
const QColor kErrorInk(0xF5, 0x3F, 0x3F);
const QColor kMutedInk(0x86, 0x90, 0x9C);

// For text that users wrote: by default a QLabel guesses the format, and a title such as <b>x</b>
// would lose its brackets and turn bold.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QToolButton* iconButton(Glyph glyph, const QColor& ink, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(glyphIcon(glyph, 18, ink));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tip);
    return button;
}

}  // namespace

// `_form` is set up first and then answers for the mode and the starting values. The submit text,
// the relation rows and the attachment note are left blank while the widgets are built; the three
// calls at the end fill them. Those calls need the widgets in place, so they stay last.
SaveWorkorderPage::SaveWorkorderPage(AppServices& services, std::optional<QString> workorderId,
                                     std::optional<WorkorderSaveDraft> draft, QWidget* parent)
    : QWidget(parent), _services(services), _form(std::move(workorderId), std::move(draft))
{
    const auto& t = l10n::AppL10n::of();
    const bool edit = _form.isEditMode();
    const QString heading = edit ? t.workorderEditTitle() : t.workorderCreateTitle();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _bar = new AppBar(heading, this);
    outer->addWidget(_bar);

    QWidget* body = workorderScrolledColumn(this, outer, kContentMaxWidth);
    // The cast is not checked at run time: it relies on workorderScrolledColumn returning a widget
    // whose layout is a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(body->layout());

    // The header card.
    auto* header = new QFrame(body);
    header->setObjectName(QStringLiteral("workorderHeader"));
    workorderCardDecoration(header);
    auto* headerLine = new QHBoxLayout(header);
    auto* task = glyphLabel(Glyph::assignment, 24, palette().color(QPalette::Highlight), header);
    task->setFixedSize(40, 40);
    task->setAlignment(Qt::AlignCenter);
    QColor light = palette().color(QPalette::Highlight);
    light.setAlpha(28);
    // HexArgb keeps the alpha, 28 of 255 or about 11 %, as the leading pair 1c. The default form
    // of name() would drop it and paint the tile in the full highlight colour.
    task->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(light.name(QColor::HexArgb)));
    headerLine->addWidget(task);
    auto* headerText = new QVBoxLayout;
    auto* headerTitle = new QLabel(heading, header);
    QFont semiBold = headerTitle->font();
    semiBold.setWeight(QFont::DemiBold);
    headerTitle->setFont(semiBold);
    headerText->addWidget(headerTitle);
    auto* hint = new QLabel(t.workorderFormHint(), header);
    hint->setStyleSheet(QStringLiteral("color: #86909C;"));
    headerText->addWidget(hint);
    headerLine->addLayout(headerText, 1);
    column->addWidget(header);

    // Basic info.
    QVBoxLayout* basic = _section(column, t.workorderBasicInfo());
    // Widgets of a section are created on `body`, but adding them to the section's layout moves
    // them to the card that owns it, so they live and die with that card.
    basic->addWidget(new QLabel(t.workorderTitleLabel() + QStringLiteral(" *"), body));
    _title = new QLineEdit(_form.initialDraft().title, body);
    _title->setPlaceholderText(t.workorderTitlePlaceholder());
    basic->addWidget(_title);
    basic->addWidget(new app::Divider(body));
    _type = new WorkorderTypeCell(_form.selectedType(), body);
    basic->addWidget(_type);
    basic->addWidget(new app::Divider(body));
    basic->addWidget(new QLabel(t.workorderDescriptionLabel() + QStringLiteral(" *"), body));
    _description = new QPlainTextEdit(_form.initialDraft().description, body);
    _description->setPlaceholderText(t.workorderDescriptionPlaceholder());
    const int line = _description->fontMetrics().lineSpacing();
    // Room for five to eight lines plus 12 pixels: a line spacing of 16 gives a height from 92 to
    // 140. Longer text scrolls inside the field.
    _description->setMinimumHeight(line * 5 + 12);
    _description->setMaximumHeight(line * 8 + 12);
    basic->addWidget(_description);

    // Related entities.
    QVBoxLayout* related = _section(column, t.workorderRoleRelated());
    auto* summaryLine = new QHBoxLayout;
    _refSummary = plainLabel(QString(), body);
    summaryLine->addWidget(_refSummary, 1);
    // Relations can be changed only while the order is being created. An edit lists them without
    // buttons, and addRelatedRef also turns back by itself in edit mode.
    if (!edit) {
        _addRelation = new QPushButton(glyphIcon(Glyph::plus, 16, palette().color(QPalette::Highlight)),
                                       t.workorderAddRelation(), body);
        _addRelation->setFlat(true);
        _addRelation->setCursor(Qt::PointingHandCursor);
        summaryLine->addWidget(_addRelation);
        connect(_addRelation, &QPushButton::clicked, this,
                [this] { launch(addRelatedRef(), QStringLiteral("add work-order relation")); });
    }
    related->addLayout(summaryLine);
    _refRows = new QVBoxLayout;
    _refRows->setSpacing(0);
    related->addLayout(_refRows);

    // The attachment, for a new work order only.
    if (!edit) {
        QVBoxLayout* attachment = _section(column, t.workorderAttachment());
        auto* row = new QHBoxLayout;
        row->addWidget(glyphLabel(Glyph::paperclip, 20, kMutedInk, body));
        auto* texts = new QVBoxLayout;
        texts->addWidget(new QLabel(t.workorderAttachment(), body));
        _attachmentNote = plainLabel(QString(), body);
        _attachmentNote->setStyleSheet(QStringLiteral("color: #86909C;"));
        texts->addWidget(_attachmentNote);
        row->addLayout(texts, 1);
        _clearAttachment = iconButton(Glyph::close, kErrorInk, t.workorderClear(), body);
        row->addWidget(_clearAttachment);
        _upload = iconButton(Glyph::upload, palette().color(QPalette::Highlight), QString(), body);
        row->addWidget(_upload);
        attachment->addLayout(row);
        connect(_clearAttachment, &QToolButton::clicked, this, [this] {
            // Clears the draft in the form first, because _showAttachment reads the form to set
            // the note and to hide this button.
            _form.setAttachment(std::nullopt);
            _showAttachment();
        });
        connect(_upload, &QToolButton::clicked, this,
                [this] { launch(pickAttachment(), QStringLiteral("pick work-order attachment")); });
    }
    // Takes up the spare height, so that the cards keep to the top of a tall page.
    column->addStretch(1);

    // The bottom bar.
    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("workorderBottomBar"));
    // The object name in the selector keeps the white background and the top border to the bar
    // itself; a rule without a selector would also apply to the button inside it.
    bottom->setStyleSheet(QStringLiteral("QFrame#workorderBottomBar { background: white; border-top: 1px solid #E5E6EB; }"));
    auto* bottomLine = new QHBoxLayout(bottom);
    bottomLine->setContentsMargins(16, 10, 16, 10);
    _submit = new QPushButton(bottom);
    _submit->setDefault(true);
    _submit->setMinimumHeight(44);
    _submit->setMaximumWidth(kContentMaxWidth);
    bottomLine->addWidget(_submit);
    outer->addWidget(bottom);

    connect(_submit, &QPushButton::clicked, this, [this] { launch(submit(), QStringLiteral("save work order")); });
    connect(_type, &WorkorderTypeCell::changed, this, [this](const QString& code) { _form.selectType(code); });

    _setSubmitting(false);
    _showRefs();
    _showAttachment();
}

// Adds a titled card to `into` and returns the card's own column for the caller to fill below the
// heading. `into` must already be installed on a widget, since that widget is taken as the card's
// parent.
QVBoxLayout* SaveWorkorderPage::_section(QVBoxLayout* into, const QString& title)
{
    QWidget* body = into->parentWidget();
    auto* card = new QFrame(body);
    card->setObjectName(QStringLiteral("workorderSection"));
    workorderCardDecoration(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    auto* heading = new QLabel(title, card);
    QFont semiBold = heading->font();
    semiBold.setWeight(QFont::DemiBold);
    heading->setFont(semiBold);
    column->addWidget(heading);
    column->addWidget(new app::Divider(card));
    into->addWidget(card);
    return column;
}

// Keeps the flag that submit tests and the button the user sees in step. When a save ends, the
// text goes back to the wording of the mode, save for an edit and create for a new order.
void SaveWorkorderPage::_setSubmitting(bool submitting)
{
    const auto& t = l10n::AppL10n::of();
    _submitting = submitting;
    _submit->setEnabled(!submitting);
    _submit->setText(submitting ? t.workorderSubmitting()
                                : (_form.isEditMode() ? t.workorderSave() : t.workorderCreate()));
}

// Rebuilds the summary and the rows from the form, so a change to the relations shows only after a
// call here. Three relations give a summary ending in "(3)"; none gives the no-relations text and
// no rows.
void SaveWorkorderPage::_showRefs()
{
    const auto& t = l10n::AppL10n::of();
    const auto& refs = _form.refs();
    _refSummary->setText(refs.isEmpty() ? t.workorderNoRelations()
                                        : QStringLiteral("%1 (%2)").arg(t.workorderRoleRelated()).arg(refs.size()));
    while (QLayoutItem* item = _refRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The buttons belonged to the rows just removed, so the old pointers must go before new ones
    // are appended.
    _removeButtons.clear();
    // This is the section's card by now: the summary label moved there when its line was added to
    // the section.
    QWidget* body = _refSummary->parentWidget();
    for (qsizetype i = 0; i < refs.size(); ++i) {
        const WorkorderRefSelection ref = refs[i];
        auto* holder = new QWidget(body);
        auto* holderColumn = new QVBoxLayout(holder);
        holderColumn->setContentsMargins(0, 0, 0, 0);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 6, 0, 6);
        auto* icon = new QLabel(holder);
        icon->setPixmap(workorderEntityPixmap(ref.entityType, 18, QColor(0x4E5969)));
        icon->setFixedSize(32, 32);
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QStringLiteral("background: #F2F3F5; border-radius: 6px;"));
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = plainLabel(ref.title, holder);
        // With the Ignored policy the text's length does not count as a width the row needs, so a
        // long title is cut off at the edge instead of widening the page.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(title);
        QStringList second;
        // Blank pieces are dropped so that no separator is left hanging: a type label with the
        // subtitle "A7" gives the label, a dot and "A7", while without a subtitle the label stands
        // alone.
        for (const QString& piece : {workorderEntityTypeLabel(t, ref.entityType), ref.subtitle.value_or(QString())}) {
            if (!piece.trimmed().isEmpty())
                second.append(piece);
        }
        auto* subtitle = plainLabel(second.join(QStringLiteral(" · ")), holder);
        subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        subtitle->setStyleSheet(QStringLiteral("color: #86909C;"));
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        if (!_form.isEditMode()) {
            QToolButton* remove = iconButton(Glyph::trash, kErrorInk, t.workorderRemove(), holder);
            // The entity is captured by value, because the loop's `ref` is gone by the time the
            // button is clicked.
            connect(remove, &QToolButton::clicked, this, [this, ref] { removeRelatedRef(ref); });
            row->addWidget(remove);
            _removeButtons.append(remove);
        }
        holderColumn->addLayout(row);
        // A divider goes between rows but not after the last: of three rows, those at index 0 and
        // 1 get one and index 2 does not.
        if (i + 1 < refs.size())
            holderColumn->addWidget(new app::Divider(holder));
        _refRows->addWidget(holder);
    }
}

void SaveWorkorderPage::_showAttachment()
{
    // The constructor calls this in both modes, but builds the attachment widgets only for a new
    // order, so in edit mode there is nothing to draw.
    if (!_attachmentNote)
        return;
    const auto& attachment = _form.attachment();
    _attachmentNote->setText(attachment ? attachment->fileName + QStringLiteral(" · ") +
                                              formatWorkorderFileSize(attachment->size)
                                        : l10n::AppL10n::of().workorderNoAttachment());
    _clearAttachment->setVisible(attachment.has_value());
}

// Opens the selector sheet for one entity type, waits for it to close and turns the value it
// closed with into a selection. An empty result means that nothing was chosen, and both uses in
// addRelatedRef stop there.
QCoro::Task<std::optional<WorkorderRefSelection>> SaveWorkorderPage::_selectRef(QString entityType,
                                                                                 std::optional<QString> projectId,
                                                                                 QSet<QString> excludedIds)
{
    WorkorderRefScope scope;
    scope.entityType = entityType;
    scope.projectId = std::move(projectId);
    scope.excludedIds = std::move(excludedIds);
    auto* sheet = new WorkorderRefSelectorSheet(_services, std::move(scope));
    const QVariant closed =
        co_await dialogsFor(this).openSheet(this, sheet, WorkorderRefSelectorSheet::kHeightCap);
    co_return WorkorderRefSelectorSheet::selectionOf(closed);
}

// Asks in two or three steps: the entity type, then a project for the types that need one, then
// the entity itself. Leaving a step without a choice ends the whole run, and the form stays as it
// was.
QCoro::Task<> SaveWorkorderPage::addRelatedRef()
{
    if (_form.isEditMode())
        co_return;
    // The page may be destroyed while a sheet is open, so the guard is tested after each await and
    // before a member is used again.
    const LifeGuard guard(this);
    const QVariant chosen =
        co_await dialogsFor(this).openSheet(this, WorkorderEntityTypeSelectorSheet::create(), kSheetHeightCap);
    if (!guard)
        co_return;
    const std::optional<QString> type = WorkorderCodeSheet::codeOf(chosen);
    if (!type)
        co_return;
    std::optional<QString> projectId;
    if (WorkorderEditorForm::needsProject(*type)) {
        // The scope's project may itself be related already: nothing is left out here.
        const std::optional<WorkorderRefSelection> project =
            co_await _selectRef(QStringLiteral("PROJECT"), std::nullopt, {});
        if (!guard || !project)
            co_return;
        projectId = project->id;
    }
    // `projectId` is still empty here for a type that needs no project. Unlike the project step,
    // this one passes on the ids the form excludes for the chosen type.
    const std::optional<WorkorderRefSelection> selection = co_await _selectRef(*type, projectId, _form.excludedIds(*type));
    if (!guard || !selection)
        co_return;
    // When addRef reports that it did not take the entity, the rows on screen are still right and
    // are left alone.
    if (_form.addRef(*selection))
        _showRefs();
}

void SaveWorkorderPage::removeRelatedRef(const WorkorderRefSelection& selection)
{
    _form.removeRef(selection);
    _showRefs();
}

// Picking nothing returns before the form is touched, so a file chosen earlier stays attached.
QCoro::Task<> SaveWorkorderPage::pickAttachment()
{
    const LifeGuard guard(this);
    std::optional<WorkorderAttachmentDraft> picked = co_await pickWorkorderAttachment(this, _services.clock());
    if (!guard || !picked)
        co_return;
    _form.setAttachment(std::move(picked));
    _showAttachment();
}

QCoro::Task<> SaveWorkorderPage::submit()
{
    // The disabled button stops a second click, but submit is public and can be called directly,
    // so the flag is tested here as well.
    if (_submitting)
        co_return;
    // The trimmed text is both what is checked and what is handed on: "  Pump  " goes further as
    // "Pump". The fields themselves keep what was typed.
    const QString title = _title->text().trimmed();
    const QString description = _description->toPlainText().trimmed();
    if (!WorkorderEditorForm::isComplete(title, description)) {
        showToast(this, l10n::AppL10n::of().workorderFormHint(), _services.clock(), ToastKind::warning);
        co_return;
    }
    if (_form.isEditMode())
        co_await _updateWorkorder(title, description);
    else
        co_await _createWorkorder(title, description);
}

// Sends the new work order. `title` and `description` are taken by value, so the coroutine owns
// them for as long as it waits, whatever happens to the caller's strings.
QCoro::Task<> SaveWorkorderPage::_createWorkorder(QString title, QString description)
{
    const LifeGuard guard(this);
    _setSubmitting(true);
    // Success is noted in the try block but acted on after it, so that an error from the toast or
    // from closing the page is not reported as a failed save.
    bool done = false;
    try {
        cloud::WorkorderCreateRequest request = _form.createRequest(title, description);
        cloud::WorkorderService& workorders = _services.cloud().getWorkorderService();
        const cloud::Workorder created = co_await workorders.createWorkorder(std::move(request));
        done = true;
    } catch (const Cancelled&) {
        // A cancelled call is passed on to the caller without a log entry or a toast, unlike the
        // failures below.
        throw;
    } catch (const std::exception& e) {
        // The failure is logged even when the page has gone; the toast needs the page to show on,
        // so it waits for the guard.
        logFailure(QStringLiteral("创建工单失败: "), e, WithStack::yes);
        if (guard)
            showFailureToast(this, l10n::AppL10n::of().workorderCreateFailed(), e, _services.clock());
    }
    if (!guard)
        co_return;
    // Reached after success and after a reported failure, so a failed save can be tried again with
    // the text still in the fields.
    _setSubmitting(false);
    if (done) {
        showToast(this, l10n::AppL10n::of().workorderCreated(), _services.clock(), ToastKind::success);
        _finishSave();
    }
}

// Saves an edit. It ends early, without calling the service, when the form has no id or when
// updateRequest returns nothing, which the user is told as "no changes". The button is locked only
// after both tests, so these exits have nothing to undo.
QCoro::Task<> SaveWorkorderPage::_updateWorkorder(QString title, QString description)
{
    const LifeGuard guard(this);
    const QString id = _form.workorderId();
    if (id.isEmpty())
        co_return;
    std::optional<cloud::WorkorderUpdateRequest> request = _form.updateRequest(title, description);
    if (!request) {
        showToast(this, l10n::AppL10n::of().workorderNoChanges(), _services.clock(), ToastKind::text);
        co_return;
    }
    _setSubmitting(true);
    bool done = false;
    try {
        cloud::WorkorderService& workorders = _services.cloud().getWorkorderService();
        const cloud::Workorder updated = co_await workorders.updateWorkorder(id, std::move(*request));
        done = true;
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        logFailure(QStringLiteral("保存工单失败: "), e, WithStack::yes);
        if (guard)
            showFailureToast(this, l10n::AppL10n::of().workorderSaveFailed(), e, _services.clock());
    }
    if (!guard)
        co_return;
    _setSubmitting(false);
    if (done) {
        showToast(this, l10n::AppL10n::of().workorderSaved(), _services.clock(), ToastKind::success);
        _finishSave();
    }
}

// Emits saved() before the page is popped, so that listeners run while it is still in place. The
// true is the result handed to the router; when no router is found, the signal is the only sign of
// success.
void SaveWorkorderPage::_finishSave()
{
    Q_EMIT saved();
    if (shell::Router* router = shell::Router::of(this))
        router->popPage(this, QVariant(true));
}

}  // namespace client
