#include "ui/pages/workorder/workorder_detail_events.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/l10n/gen/app_l10n.h"
#include "base/log.h"
#include "services/app_services.h"
#include "ui/components/glyph_icon.h"
#include "ui/components/toast.h"
#include "ui/pages/workorder/workorder_views.h"
#include "view_models/workorder/workorder_attachment_save.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace client {
namespace {

const QColor kBrand(0x2e, 0x6b, 0xde);
const QColor kPlaceholder(0x86, 0x90, 0x9c);
const QColor kSecondary(0x4e, 0x59, 0x69);
const QColor kGrey(0xc9, 0xcd, 0xd4);

// A rounded box painted by itself: a tint and a border without a style sheet, which
// would be parsed once per panel.
class RoundedBox final : public QFrame {
public:
    RoundedBox(QColor fill, QColor border, QWidget* parent) : QFrame(parent), _fill(fill), _border(border) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_border, 1));
        p.setBrush(_fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    QColor _fill;
    QColor _border;
};

QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

QLabel* textLabel(const QString& text, QWidget* parent, const QColor& ink, qreal scale = 1.0, bool semiBold = false)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ink);
    label->setPalette(palette);
    if (scale != 1.0 || semiBold) {
        QFont font = label->font();
        if (scale != 1.0)
            font.setPointSizeF(font.pointSizeF() * scale);
        if (semiBold)
            font.setWeight(QFont::DemiBold);
        label->setFont(font);
    }
    return label;
}

// At most `lines` lines high.
void capLines(QLabel* label, int lines)
{
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
}

QPixmap downloadGlyph(const QColor& ink)
{
    return paintGlyph(18, ink, [](QPainter& p) {
        p.drawLine(QPointF(12, 4), QPointF(12, 15));
        p.drawPolyline(QPolygonF({QPointF(7, 10.5), QPointF(12, 15.5), QPointF(17, 10.5)}));
        p.drawLine(QPointF(5, 19.5), QPointF(19, 19.5));
    });
}

QPixmap chatGlyph(const QColor& ink)
{
    return paintGlyph(22, ink, [](QPainter& p) {
        QPainterPath bubble;
        bubble.addEllipse(QRectF(3, 3, 18, 16));
        p.drawPath(bubble);
        p.drawLine(QPointF(8, 11), QPointF(16, 11));
    });
}

}  // namespace

WorkorderEventsCard::WorkorderEventsCard(AppServices& services, QWidget* parent) : QFrame(parent), _services(services)
{
    setObjectName(QStringLiteral("workorderEvents"));
    // The card's frame painted here: a style sheet on it would style every one of the
    // panels' widgets through the sheet.
    _chat = chatGlyph(kBrand);
    _file = glyphPixmap(Glyph::article, 18, kSecondary);
    _download = downloadGlyph(kBrand);

    _column = new QVBoxLayout(this);
    _column->setContentsMargins(16, 14, 16, 14);
    _column->setSpacing(0);
    auto* headingRow = new QHBoxLayout;
    _heading = textLabel(QString(), this, palette().color(QPalette::WindowText), 1.0, true);
    _heading->setWordWrap(false);
    headingRow->addWidget(_heading, 1);
    _toggle = new QPushButton(this);
    _toggle->setObjectName(QStringLiteral("workorderEventsToggle"));
    _toggle->setFlat(true);
    _toggle->setCursor(Qt::PointingHandCursor);
    _toggle->setLayoutDirection(Qt::RightToLeft);  // the chevron after the text
    headingRow->addWidget(_toggle);
    _column->addLayout(headingRow);

    _empty = new QWidget(this);
    _empty->setObjectName(QStringLiteral("workorderNoEvents"));
    auto* emptyColumn = new QVBoxLayout(_empty);
    emptyColumn->setContentsMargins(0, 16, 0, 8);
    emptyColumn->addWidget(glyphLabel(Glyph::info, 28, kPlaceholder, _empty), 0, Qt::AlignHCenter);
    _emptyText = textLabel(QString(), _empty, kPlaceholder);
    _emptyText->setAlignment(Qt::AlignHCenter);
    emptyColumn->addWidget(_emptyText);
    _column->addWidget(_empty);

    connect(_toggle, &QPushButton::clicked, this, [this] {
        _showAll = !_showAll;
        _redraw();
    });
    _redraw();
}

void WorkorderEventsCard::setDetail(const cloud::WorkorderView& detail, const WorkorderDetailLookups& lookups)
{
    _detail = detail;
    _displays = lookups.displays();
    _redraw();
}

QList<QWidget*> WorkorderEventsCard::panelWidgets() const
{
    QList<QWidget*> widgets;
    if (!_list)
        return widgets;
    for (QObject* child : _list->children()) {
        if (auto* widget = qobject_cast<QWidget*>(child))
            widgets.append(widget);
    }
    return widgets;
}

QToolButton* WorkorderEventsCard::downloadButton(const QString& eventId) const
{
    if (!_list)
        return nullptr;
    for (QToolButton* button : _list->findChildren<QToolButton*>(QStringLiteral("workorderDownload"))) {
        if (button->property("eventId").toString() == eventId)
            return button;
    }
    return nullptr;
}

void WorkorderEventsCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xe5, 0xe6, 0xeb), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void WorkorderEventsCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _redraw();
    QFrame::changeEvent(event);
}

void WorkorderEventsCard::_redraw()
{
    const auto& t = l10n::AppL10n::of();
    const WorkorderDetailLookups lookups(_detail, _displays);
    _heading->setText(t.workorderEvents());
    const bool toggles = workorderHasNonCommentEvent(_detail.events);
    _toggle->setVisible(toggles);
    _toggle->setText(_showAll ? t.workorderCollapse() : t.workorderExpand());
    _toggle->setIcon(glyphIcon(_showAll ? Glyph::chevronUp : Glyph::chevronDown, 16, kBrand));
    _emptyText->setText(t.workorderNoEvents());

    _panels = workorderEventPanels(t, lookups, _detail.events, _showAll);
    // Built whole off screen, then put in place: one layout pass for all panels.
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("workorderEventList"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    for (const WorkorderEventPanel& panel : _panels) {
        if (panel.comment) {
            column->addWidget(_commentPanel(panel, list));
            column->addSpacing(10);
        } else {
            column->addWidget(_compactPanel(panel, list));
            column->addSpacing(8);
        }
    }
    delete _list;
    _list = list;
    _column->addWidget(_list);
    _list->setVisible(!_panels.isEmpty());
    _empty->setVisible(_panels.isEmpty());
}

QWidget* WorkorderEventsCard::_compactPanel(const WorkorderEventPanel& panel, QWidget* parent) const
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("workorderCompactEvent"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (panel.typeLabel) {
        QLabel* type = textLabel(*panel.typeLabel, box, kSecondary);
        type->setObjectName(QStringLiteral("workorderEventType"));
        type->setWordWrap(false);
        column->addWidget(type);
    }
    for (const QString& line : panel.lines) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* bullet = new RoundedBox(kGrey, kGrey, box);
        bullet->setFixedSize(6, 6);
        row->addWidget(bullet, 0, Qt::AlignTop);
        QLabel* text = textLabel(line, box, kPlaceholder, 0.9);
        text->setObjectName(QStringLiteral("workorderEventLine"));
        capLines(text, 2);
        row->addWidget(text, 1);
        column->addLayout(row);
    }
    return box;
}

QWidget* WorkorderEventsCard::_commentPanel(const WorkorderEventPanel& panel, QWidget* parent)
{
    auto* box = new RoundedBox(withAlpha(kBrand, 0.04), withAlpha(kBrand, 0.18), parent);
    box->setObjectName(QStringLiteral("workorderCommentEvent"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(8);
    auto* icon = new QLabel(box);
    icon->setPixmap(_chat);
    headingRow->addWidget(icon, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel* actor = textLabel(panel.heading, box, palette().color(QPalette::WindowText), 1.0, true);
    actor->setObjectName(QStringLiteral("workorderCommentActor"));
    actor->setWordWrap(false);
    names->addWidget(actor);
    QLabel* sub = textLabel(panel.subheading, box, kPlaceholder, 0.9);
    sub->setObjectName(QStringLiteral("workorderCommentSubheading"));
    sub->setWordWrap(false);
    names->addWidget(sub);
    headingRow->addLayout(names, 1);
    column->addLayout(headingRow);
    if (!panel.commentText.isEmpty()) {
        auto* textBox = new RoundedBox(Qt::white, QColor(0xe5, 0xe6, 0xeb), box);
        auto* textColumn = new QVBoxLayout(textBox);
        textColumn->setContentsMargins(10, 8, 10, 8);
        QLabel* comment = textLabel(panel.commentText, textBox, palette().color(QPalette::WindowText));
        comment->setObjectName(QStringLiteral("workorderCommentText"));
        comment->setTextInteractionFlags(Qt::TextSelectableByMouse);
        textColumn->addWidget(comment);
        column->addWidget(textBox);
    }
    if (!panel.detailsText.isEmpty()) {
        QLabel* details = textLabel(panel.detailsText, box, kPlaceholder, 0.9);
        details->setObjectName(QStringLiteral("workorderCommentDetails"));
        capLines(details, 3);
        column->addWidget(details);
    }
    if (panel.hasAttachment) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* fileIcon = new QLabel(box);
        fileIcon->setPixmap(_file);
        row->addWidget(fileIcon, 0, Qt::AlignTop);
        QLabel* name = textLabel(panel.attachmentName, box, palette().color(QPalette::WindowText));
        name->setObjectName(QStringLiteral("workorderAttachmentName"));
        capLines(name, 2);
        row->addWidget(name, 1);
        auto* download = new QToolButton(box);
        download->setObjectName(QStringLiteral("workorderDownload"));
        download->setProperty("eventId", panel.eventId);
        download->setIcon(QIcon(_download));
        download->setAutoRaise(true);
        download->setCursor(Qt::PointingHandCursor);
        download->setToolTip(l10n::AppL10n::of().workorderDownload());
        const QString eventId = panel.eventId;
        connect(download, &QToolButton::clicked, this,
                [this, eventId] { launch(downloadAttachment(eventId), QStringLiteral("download an attachment")); });
        row->addWidget(download, 0, Qt::AlignTop);
        column->addLayout(row);
    }
    return box;
}

QCoro::Task<> WorkorderEventsCard::downloadAttachment(QString eventId)
{
    const auto found = std::find_if(_detail.events.cbegin(), _detail.events.cend(),
                                    [&eventId](const cloud::WorkorderEvent& event) { return event.id == eventId; });
    if (found == _detail.events.cend() || _downloading.contains(eventId))
        co_return;
    const LifeGuard guard(this);
    const cloud::WorkorderEvent event = *found;
    _downloading.insert(eventId);
    AppServices& services = _services;
    QString saved;
    QString failure;
    try {
        saved = co_await saveWorkorderAttachment(services, _detail.workorder.id, event);
        openSavedWorkorderAttachment(services.urlLauncher(), saved);
    } catch (const Cancelled&) {
        throw;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty())
        debugLog(QStringLiteral("下载工单附件失败: ") + withoutUrlQueries(failure) + QLatin1Char('\n'));
    if (!guard)
        co_return;
    _downloading.remove(eventId);
    if (!failure.isEmpty())
        showToast(this, l10n::AppL10n::of().workorderDownloadFailed(), services.clock(), ToastKind::failure);
}

}  // namespace client
