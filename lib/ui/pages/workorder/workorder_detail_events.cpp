/*
 * Draws a work order's events as a column of panels and saves their attachments on request.
 * setDetail stores the detail with its displays, and _redraw derives the panel list from those two
 * and the Expand flag; the toggle and a language change come through the same _redraw. A press in
 * a panel comes back as a signal with the event's id, which starts downloadAttachment. That
 * coroutine may outlast the card, so it copies what it needs before waiting and tests a guard
 * before it touches the card again.
 */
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

// The colour goes into the label's palette, not a style sheet. With scale 1.0 and no semi-bold the
// font is never set, so the label goes on following its parent's font.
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
    _art.chat = chatGlyph(kBrand);
    _art.file = glyphPixmap(Glyph::article, 18, kSecondary);
    _art.download = downloadGlyph(kBrand);

    _column = new QVBoxLayout(this);
    _column->setContentsMargins(16, 14, 16, 14);
    _column->setSpacing(0);
    auto* headingRow = new QHBoxLayout;
    // The heading, toggle and empty text are made without words; _redraw fills them in, so a
    // language change needs no other code.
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

    _list = new QWidget(this);
    _list->setObjectName(QStringLiteral("workorderEventList"));
    _listColumn = new QVBoxLayout(_list);
    _listColumn->setContentsMargins(0, 8, 0, 0);
    _listColumn->setSpacing(0);
    _column->addWidget(_list);

    connect(_toggle, &QPushButton::clicked, this, [this] {
        _showAll = !_showAll;
        _redraw();
    });
    // Reads the widgets made above, so it has to stay the last step.
    _redraw();
}

// Only the displays are taken from `lookups`; _redraw builds its own from the two members, so both
// must be set before it runs. _showAll is left alone: an expanded card stays expanded after a
// reload.
void WorkorderEventsCard::setDetail(const cloud::WorkorderView& detail, const WorkorderDetailLookups& lookups)
{
    _detail = detail;
    _displays = lookups.displays();
    _redraw();
}

QList<QWidget*> WorkorderEventsCard::panelWidgets() const
{
    QList<QWidget*> widgets;
    for (WorkorderEventView* view : _views)
        widgets.append(view);
    return widgets;
}

// A view of the event that has no button is passed over and the search goes on, so the result is
// null both for an unknown event and for one without a button.
QToolButton* WorkorderEventsCard::downloadButton(const QString& eventId) const
{
    for (const WorkorderEventView* view : _views) {
        if (view->panel().eventId == eventId && view->downloadButton())
            return view->downloadButton();
    }
    return nullptr;
}

void WorkorderEventsCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xe5, 0xe6, 0xeb), 1));
    p.setBrush(Qt::white);
    // The 1 px pen is centred on the path, so the half-pixel inset keeps the border inside the
    // widget: at width 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 1 and 99 to
    // 100. Without it the outer half would be clipped.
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
    // The views are kept and given their new panels in turn: a reload or Expand
    // redraws only the panels that changed.
    while (_views.size() > _panels.size())
        delete _views.takeLast();
    // Surplus views are gone by now, so `i` can reach _views.size() but not pass it, and equality
    // means a view is missing. With 2 views and 4 panels, 0 and 1 are compared, then 2 and 3 are
    // made and appended. View i therefore shows panel i.
    for (qsizetype i = 0; i < _panels.size(); ++i) {
        if (i == _views.size()) {
            auto* view = new WorkorderEventView(_art, _list);
            // Connected once per view: the signal carries the event id, so a view that is later
            // given another event's panel needs no new connection.
            connect(view, &WorkorderEventView::downloadAsked, this, [this](const QString& eventId) {
                launch(downloadAttachment(eventId), QStringLiteral("download an attachment"));
            });
            _listColumn->addWidget(view);
            _views.append(view);
            view->setPanel(_panels[i]);
        } else if (_views[i]->panel() != _panels[i]) {
            _views[i]->setPanel(_panels[i]);
        }
    }
    _list->setVisible(!_panels.isEmpty());
    _empty->setVisible(_panels.isEmpty());
}

QCoro::Task<> WorkorderEventsCard::downloadAttachment(QString eventId)
{
    // The id is a by-value parameter because the coroutine still needs it after the wait, when a
    // caller's string may be gone.
    const auto found = std::find_if(_detail.events.cbegin(), _detail.events.cend(),
                                    [&eventId](const cloud::WorkorderEvent& event) { return event.id == eventId; });
    if (found == _detail.events.cend() || _downloading.contains(eventId))
        co_return;
    const LifeGuard guard(this);
    // A copy, since setDetail can replace _detail during the wait and leave `found` dangling.
    const cloud::WorkorderEvent event = *found;
    _downloading.insert(eventId);
    // Taken before the wait because the services outlive the card: the saved file is opened even
    // if the card has gone by then.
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
    // Uses no member, so a failure is logged even when the card no longer exists.
    if (!failure.isEmpty())
        debugLog(QStringLiteral("下载工单附件失败: ") + withoutUrlQueries(failure) + QLatin1Char('\n'));
    if (!guard)
        co_return;
    // Freed on success and on a reported failure alike, so the same attachment can be downloaded
    // again.
    _downloading.remove(eventId);
    if (!failure.isEmpty())
        showToast(this, l10n::AppL10n::of().workorderDownloadFailed(), services.clock(), ToastKind::failure);
}

}  // namespace client
