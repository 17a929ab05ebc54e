// The card's two faces: the header row, the scrolling sections and the button row.

#include "ui/pages/project/mark_info_card.h"

#include "base/async.h"
#include "base/l10n/gen/app_l10n.h"
#include "services/app_services.h"
#include "ui/components/elided_label.h"
#include "ui/components/flow_layout.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/modal_overlay.h"
#include "ui/components/spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace client {

namespace {

// The same blue is written out again in kPrimary, so a change of the brand colour has to be made
// in both places.
const QColor kBrand(0x2e, 0x6b, 0xde);
const QColor kGrey(0x90, 0x93, 0x99);
const QColor kOnline(0x52, 0xc4, 0x1a);
const QColor kOffline(0x99, 0x99, 0x99);

// These are bare declarations without selector or braces. _addButton() puts them inside a
// QPushButton rule and appends more declarations, so each string must end with a semicolon.
constexpr const char* kPrimary = "background: #2e6bde; color: white; border: none;";
constexpr const char* kNeutral = "background: white; color: #303133; border: 1px solid #dcdfe6;";
constexpr const char* kDanger = "background: #f56c6c; color: white; border: none;";

QString statusLabel(WyDeviceStatus status)
{
    const auto& t = l10n::AppL10n::of();
    // There is no default branch: a value outside the five listed leaves the switch and reads as
    // idle.
    switch (status.value()) {
    case WyDeviceStatus::idle:
        return t.markCardStatusIdle();
    case WyDeviceStatus::initializing:
        return t.markCardStatusInitializing();
    case WyDeviceStatus::measuring:
        return t.markCardStatusMeasuring();
    case WyDeviceStatus::testing:
        return t.markCardStatusTesting();
    case WyDeviceStatus::accuracyCalibration:
        return t.markCardStatusCalibrating();
    }
    return t.markCardStatusIdle();
}

QLabel* plainLabel(const QString& text, int pixelSize, const QColor& colour, QWidget* parent, bool bold = false)
{
    auto* label = new QLabel(text, parent);
    // Names and values come from data, so text that looks like markup must appear as typed instead
    // of being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    if (bold)
        font.setWeight(QFont::Bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return label;
}

}  // namespace

// Builds one of the two faces from the variant in details. If it holds neither type, no header is
// made, and heightForWidth() then returns 0 for the blank card.
MarkInfoCardContent::MarkInfoCardContent(AppServices& services, MarkCardInputs inputs, QWidget* parent)
    : QFrame(parent), _services(services), _inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("markInfoCard"));
    // The selector uses the object name set above, which keeps the background and the round
    // corners off the child widgets. Renaming one without the other loses the style.
    setStyleSheet(QStringLiteral("#markInfoCard { background: white; border-top-left-radius: 16px;"
                                 " border-top-right-radius: 16px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);
    if (const auto* point = std::get_if<PointMarkInfo>(&_inputs.details)) {
        _buildPointCard(*point);
        // Launched after the face is built: the coroutine runs straight away up to its first wait
        // and puts its spinner into _telemetry, which must exist by then.
        launch(_loadLatestTelemetry(), QStringLiteral("mark latest values"));
    } else if (const auto* device = std::get_if<DeviceMarkInfo>(&_inputs.details)) {
        _buildDeviceCard(*device);
    }
}

// Lays out the card's whole frame, not just the header: header row, scroll area and button row,
// top to bottom. It has to run before _buildSectionHeader(), _buildInfoRow() and _addButton(),
// which use the _body, _rows and _buttonRow made here. lead may be null; otherwise it goes in
// front of the title and its layout makes it a child of _header.
QWidget* MarkInfoCardContent::_buildHeader(QWidget* lead, const QString& title)
{
    // The cast is valid because the constructor installs a QVBoxLayout before it builds a face.
    auto* column = static_cast<QVBoxLayout*>(layout());
    _header = new QWidget(this);
    auto* row = new QHBoxLayout(_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (lead)
        row->addWidget(lead);
    _title = new ElidedLabel(_header);
    _title->setText(title);
    QFont font = _title->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    _title->setFont(font);
    row->addWidget(_title, 1);
    _close = new QPushButton(_header);
    _close->setObjectName(QStringLiteral("markCardClose"));
    _close->setIcon(glyphIcon(Glyph::close, 20, kGrey));
    _close->setFlat(true);
    _close->setFixedSize(28, 28);
    _close->setCursor(Qt::PointingHandCursor);
    connect(_close, &QPushButton::clicked, this, [this] { closeSheet(this); });
    row->addWidget(_close);
    column->addWidget(_header);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("markCardScroll"));
    // The body follows the width of the viewport, so long values wrap instead of running off to
    // the side, where no scroll bar would reach them.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _body = new QWidget(scroll);
    _body->setObjectName(QStringLiteral("markCardBody"));
    _body->setStyleSheet(QStringLiteral("#markCardBody { background: white; }"));
    _rows = new QVBoxLayout(_body);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(10);
    scroll->setWidget(_body);
    // Only the scroll area stretches, so when the sheet is capped the middle gives up height while
    // header and buttons stay in view.
    column->addWidget(scroll, 1);

    _buttonRow = new QWidget(this);
    auto* buttons = new QHBoxLayout(_buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    column->addWidget(_buttonRow);
    return _header;
}

void MarkInfoCardContent::_buildSectionHeader(const QString& title)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* bar = new QFrame(_body);
    bar->setFixedSize(3, 14);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 1px;").arg(kBrand.name()));
    row->addWidget(bar);
    auto* label = plainLabel(title, 14, QColor(0x30, 0x31, 0x33), _body, true);
    label->setObjectName(QStringLiteral("markCardSection"));
    row->addWidget(label, 1);
    _rows->addLayout(row);
}

void MarkInfoCardContent::_buildInfoRow(const QString& label, const std::optional<QString>& value)
{
    // Only a missing value gets the placeholder; a value that is present but empty is shown empty.
    const QString shown = value ? *value : l10n::AppL10n::of().markCardNoValue();
    auto* row = new QHBoxLayout;
    row->addWidget(plainLabel(label, 14, kGrey, _body));
    row->addStretch(1);
    auto* text = plainLabel(shown, 14, QColor(0x30, 0x31, 0x33), _body);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wrapping makes the row's height depend on its width, which is why the card works out its
    // height through heightForWidth().
    text->setWordWrap(true);
    row->addWidget(text, 1);
    _rows->addLayout(row);
    // Keeps the text as shown, placeholder included, so infoRows() can answer without searching
    // the labels.
    _infoRows.append({label, shown});
}

QPushButton* MarkInfoCardContent::_addButton(const QString& text, const char* style)
{
    auto* button = new QPushButton(text, _buttonRow);
    button->setMinimumHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { %1 border-radius: 8px; font-weight: 600; }")
                              .arg(QString::fromLatin1(style)));
    _buttonRow->layout()->addWidget(button);
    // Same order as in the row, left to right, so an index into buttons() follows the order of the
    // _addButton() calls.
    _buttons.append(button);
    return button;
}

void MarkInfoCardContent::_buildPointCard(const PointMarkInfo& point)
{
    const auto& t = l10n::AppL10n::of();
    _buildHeader(nullptr, point.label);
    _buildSectionHeader(t.markCardBasicInfo());
    _buildInfoRow(t.markCardBoundDevice(), point.deviceName);
    // A key of blanks alone gets no row. Trimming serves the test only: " A1 " is shown with its
    // spaces.
    if (point.key && !point.key->trimmed().isEmpty())
        _buildInfoRow(t.markCardMonitoringTarget(), point.key);
    _buildSectionHeader(t.markCardMonitoringData());
    // Starts empty; _buildTelemetrySection() fills it and later empties it again through its
    // layout. A non-null _telemetry is also how the other methods recognise a point's card.
    _telemetry = new QWidget(_body);
    _telemetry->setObjectName(QStringLiteral("markCardTelemetry"));
    new FlowLayout(_telemetry, 8);
    _rows->addWidget(_telemetry);
    // Takes up spare height, so that the rows stay together at the top of a tall card.
    _rows->addStretch(1);

    connect(_addButton(t.markCardViewData(), kPrimary), &QPushButton::clicked, this, [this] { _viewPointData(); });
    connect(_addButton(t.markCardEdit(), kNeutral), &QPushButton::clicked, this, [this] { _edit(); });
    // The click comes long after this method has returned, so the handler keeps its own copy of
    // the text.
    const QString label = point.label;
    connect(_addButton(t.markCardDelete(), kDanger), &QPushButton::clicked, this,
            [this, label] { launch(_handleDelete(label), QStringLiteral("delete point")); });
}

void MarkInfoCardContent::_buildDeviceCard(const DeviceMarkInfo& device)
{
    const auto& t = l10n::AppL10n::of();
    // Parented to the card for now, so it has an owner until _buildHeader() moves it into the
    // header row.
    auto* lead = new QWidget(this);
    auto* leadRow = new QHBoxLayout(lead);
    leadRow->setContentsMargins(0, 0, 0, 0);
    leadRow->setSpacing(4);
    const QColor colour = device.active ? kOnline : kOffline;
    auto* dot = new QFrame(lead);
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(colour.name()));
    leadRow->addWidget(dot);
    _online = plainLabel(device.active ? t.markCardOnline() : t.markCardOffline(), 12, colour, lead);
    leadRow->addWidget(_online);
    // With an empty deviceName and a deviceId of "A12" the title is "A12". The unbind question
    // uses this same text, so it names what the user sees on the card.
    const QString title = device.deviceName.isEmpty() ? device.deviceId : device.deviceName;
    _buildHeader(lead, title);
    _buildSectionHeader(t.markCardDeviceInfo());
    _buildInfoRow(t.markCardDeviceType(), device.model);
    _buildInfoRow(t.markCardDeviceStatus(), statusLabel(device.wyDeviceStatus));
    _rows->addStretch(1);

    connect(_addButton(t.markCardViewData(), kPrimary), &QPushButton::clicked, this,
            [this] { launch(_openDevice(), QStringLiteral("open instrument")); });
    connect(_addButton(t.markCardUnbind(), kDanger), &QPushButton::clicked, this,
            [this, title] { launch(_handleUnbind(title), QStringLiteral("unbind device")); });
}

// Empties the section and draws one of three contents: the spinner, the no-data note, or a tile
// for each code. It can be called again at any time, as nothing from the previous content is kept.
void MarkInfoCardContent::_buildTelemetrySection()
{
    // An instrument's card has no such section.
    if (!_telemetry)
        return;
    QLayout* flow = _telemetry->layout();
    while (QLayoutItem* item = flow->takeAt(0)) {
        // takeAt() only takes the item out of the layout; the widget would stay a visible child of
        // _telemetry. It is deleted at once, not later, because tiles(), telemetryNote() and
        // showsSpinner() search the children and would still find the old ones.
        delete item->widget();
        delete item;
    }
    const auto& t = l10n::AppL10n::of();
    // Tested before the codes, so a load in progress shows the spinner even if _latest already
    // holds values.
    if (_isLoading) {
        flow->addWidget(new Spinner(20, kBrand, 2, &_services.clock(), _telemetry));
    } else if (_latest.codes.isEmpty()) {
        auto* note = plainLabel(t.markCardNoData(), 13, kGrey, _telemetry);
        note->setObjectName(QStringLiteral("markCardNoData"));
        flow->addWidget(note);
    } else {
        for (const QString& code : _latest.codes) {
            auto* tile = new QFrame(_telemetry);
            tile->setObjectName(QStringLiteral("markTile"));
            tile->setStyleSheet(QStringLiteral("#markTile { background: #f5f7fa; border-radius: 8px; }"));
            auto* column = new QVBoxLayout(tile);
            column->setContentsMargins(12, 8, 12, 8);
            column->setSpacing(2);
            auto* codeLabel = plainLabel(code, 12, kGrey, tile);
            // The names "code", "value" and "unit", and "markTile" above, are what tiles()
            // searches for; they have to change together.
            codeLabel->setObjectName(QStringLiteral("code"));
            column->addWidget(codeLabel);
            auto* valueRow = new QHBoxLayout;
            valueRow->setSpacing(0);
            // A code can be listed without a value. Its tile still appears, with "--"; a value of
            // 1.5 reads "1.500".
            const auto value = _latest.valueOf(code);
            auto* valueLabel =
                plainLabel(value ? QString::number(*value, 'f', 3) : QStringLiteral("--"), 20, kBrand, tile, true);
            valueLabel->setObjectName(QStringLiteral("value"));
            valueRow->addWidget(valueLabel, 0, Qt::AlignBottom);
            auto* unit = plainLabel(t.markCardUnit(), 12, kGrey, tile);
            unit->setObjectName(QStringLiteral("unit"));
            valueRow->addWidget(unit, 0, Qt::AlignBottom);
            column->addLayout(valueRow);
            flow->addWidget(tile);
        }
    }
    // The new content can be taller or shorter, so the layout around the card must ask for its
    // size again.
    updateGeometry();
}

QString MarkInfoCardContent::title() const
{
    // Null when neither face was built.
    return _title ? _title->text() : QString();
}

QString MarkInfoCardContent::onlineText() const
{
    // Only an instrument's card makes this label, so a point's card gives an empty string.
    return _online ? _online->text() : QString();
}

QList<MarkInfoCardContent::InfoRow> MarkInfoCardContent::infoRows() const
{
    return _infoRows;
}

// Reads the tiles back from the widgets, so the result is what is on screen and not what _latest
// holds. While the spinner or the note is up the list is empty.
QList<MarkInfoCardContent::Tile> MarkInfoCardContent::tiles() const
{
    QList<Tile> shown;
    if (!_telemetry)
        return shown;
    // QLabel is a QFrame too, so without the name the search would also return the labels inside
    // the tiles.
    for (const QFrame* tile : _telemetry->findChildren<QFrame*>(QStringLiteral("markTile"))) {
        const auto text = [tile](const char* name) {
            const auto* label = tile->findChild<QLabel*>(QString::fromLatin1(name));
            return label ? label->text() : QString();
        };
        shown.append({text("code"), text("value"), text("unit")});
    }
    return shown;
}

QString MarkInfoCardContent::telemetryNote() const
{
    // The label exists only while the section shows its no-data state, so finding it is the whole
    // test.
    const auto* note = _telemetry ? _telemetry->findChild<QLabel*>(QStringLiteral("markCardNoData")) : nullptr;
    return note ? note->text() : QString();
}

bool MarkInfoCardContent::showsSpinner() const
{
    return _telemetry && _telemetry->findChild<Spinner*>() != nullptr;
}

bool MarkInfoCardContent::hasHeightForWidth() const
{
    return _header != nullptr;
}

int MarkInfoCardContent::heightForWidth(int width) const
{
    // As tall as all of it needs; the sheet host caps it and the middle scrolls.
    if (!_header)
        return 0;
    // Adds up the same parts, in the same order, as _buildHeader() puts into the column; a row
    // added there must be counted here. With no margins on the frame itself, a header of 28, a
    // body of 200 and buttons of 40 give 12 + 28 + 12 + 200 + 12 + 40 + 16 = 320.
    const QMargins margins = contentsMargins() + layout()->contentsMargins();
    const int inner = width - margins.left() - margins.right();
    // The body's height is asked for at the width left inside the margins, 328 for a card of 360,
    // because wrapped text needs more lines when narrower.
    const int bodyHeight = _body->hasHeightForWidth() ? _body->heightForWidth(inner) : _body->sizeHint().height();
    const int spacing = layout()->spacing();
    return margins.top() + _header->sizeHint().height() + spacing + bodyHeight + spacing
           + _buttonRow->sizeHint().height() + margins.bottom();
}

QSize MarkInfoCardContent::sizeHint() const
{
    // A card narrower than 360 is measured as if it were 360 wide, so a small starting width
    // doesn't wrap the text into an overly tall hint. A wider card uses its own width.
    const int width = qMax(this->width(), 360);
    return {width, heightForWidth(width)};
}

}  // namespace client
