/*
 * Builds the shared form widgets and keeps their looks in step with their content. markerForm()
 * lays out the page and returns pointers to its parts; the caller fills the column with cards, and
 * markerFormButton() closes it. Qt's parent tree owns the widgets, so the returned structs are
 * plain handles that are valid while the page lives. Row labels carry a common object name,
 * through which the alignment finds them.
 */
#include "ui/pages/project/device_form_rows.h"

#include "base/l10n/gen/app_l10n.h"
#include "services/project/project_info.h"
#include "ui/components/app_bar.h"
#include "ui/pages/project/floor_plan_box.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace client {

namespace {

const QString kErrorColour = QStringLiteral("#f56c6c");
const QString kRowLabel = QStringLiteral("rowLabel");

void alignLabelsIn(QWidget* form)
{
    // findChildren() searches the whole tree below the form, which is needed because the labels
    // sit inside row widgets. Labels of 60, 84 and 72 pixels all become 84 wide; without labels
    // nothing happens.
    const QList<QLabel*> labels = form->findChildren<QLabel*>(kRowLabel);
    int widest = 0;
    for (const QLabel* label : labels)
        widest = std::max(widest, label->sizeHint().width());
    for (QLabel* label : labels)
        label->setFixedWidth(widest);
}

// Lines the labels up again once the texts' font is final (at the show) or changed.
class LabelColumn final : public QObject {
public:
    // The form is the parent and so deletes this filter; _form cannot outlast it.
    explicit LabelColumn(QWidget* form) : QObject(form), _form(form) { form->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == _form && (type == QEvent::Show || type == QEvent::FontChange || type == QEvent::StyleChange))
            alignLabelsIn(_form);
        // False lets the form handle the event as usual; the filter just reacts to it.
        return false;
    }

private:
    QWidget* _form;
};

}  // namespace

MarkerForm markerForm(QWidget* page, const QString& title, const ProjectInfo& project, FloorPlanImageLoader& images,
                      int mapHeight)
{
    MarkerForm form;
    form.page = page;
    // Becomes the page's own layout, so `page` must not have one yet. markerFormButton() finds it
    // again through page->layout().
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    form.bar = new AppBar(title, page);
    outer->addWidget(form.bar);

    auto* scroll = new QScrollArea(page);
    // The body follows the width of the view; without this it would keep its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    form.body = new QWidget(scroll);
    form.column = new QVBoxLayout(form.body);
    form.column->setContentsMargins(16, 12, 16, 16);
    form.column->setSpacing(12);
    scroll->setWidget(form.body);

    // Stays empty until showFormMarker() writes the position. Plain text keeps anything like a tag
    // in the translated line from being read as markup.
    form.header = new QLabel(form.body);
    form.header->setTextFormat(Qt::PlainText);
    form.column->addWidget(deviceFormHeader(Glyph::image, form.header, nullptr, form.body));
    form.map = new FloorPlanBox(images, form.body);
    form.map->setFixedHeight(mapHeight);
    form.map->setCursor(Qt::CrossCursor);
    // The plan may be null and its size unknown. The map then gets no link or no size, and the
    // form is still built.
    const FloorPlan* plan = project.firstFloorPlan();
    const auto size = plan ? plan->imageSize() : std::nullopt;
    form.map->setPlan(plan ? plan->publicLink : std::nullopt,
                      size ? std::optional<QSize>(QSize(size->first, size->second)) : std::nullopt);
    form.column->addWidget(form.map);
    return form;
}

QPushButton* markerFormButton(const MarkerForm& form, const QString& text)
{
    // The stretch takes the spare height, so that short content stays at the top. A card added to
    // the column after this call would land below it.
    form.column->addStretch();
    auto* bottom = new QWidget(form.page);
    auto* bottomLine = new QVBoxLayout(bottom);
    bottomLine->setContentsMargins(16, 8, 16, 12);
    auto* button = new QPushButton(text, bottom);
    button->setMinimumHeight(44);
    bottomLine->addWidget(button);
    // Added to the page's layout and not to the body, so the button stays in view while the cards
    // scroll.
    form.page->layout()->addWidget(bottom);
    return button;
}

void showFormMarker(const MarkerForm& form, QPointF percent, const QString& id, const QColor& colour, bool device)
{
    // Two fixed decimals, with a point in any locale: 12.5 reads "12.50" and 40 reads "40.00".
    const auto twoDecimals = [](double value) { return QString::number(value, 'f', 2); };
    form.header->setText(l10n::AppL10n::of().markerMapHeader(twoDecimals(percent.x()), twoDecimals(percent.y())));
    FloorPlanBoxMarker marker;
    marker.id = id;
    marker.percent = percent;
    marker.color = colour;
    marker.device = device;
    // The list replaces the markers set before, so a repeated call moves the marker and does not
    // add one.
    form.map->setMarkers({marker});
}

FormCard deviceFormCard(const QString& name, QWidget* parent)
{
    FormCard card;
    card.frame = new QFrame(parent);
    card.frame->setObjectName(name);
    // The selector names this one frame, so that the background and the corners do not reach
    // frames inside it, such as a divider. `name` must therefore work as a style sheet id and not
    // be shared with a child.
    card.frame->setStyleSheet(QStringLiteral("#%1 { background: palette(base); border-radius: 8px; }").arg(name));
    card.column = new QVBoxLayout(card.frame);
    card.column->setContentsMargins(12, 12, 12, 12);
    return card;
}

QWidget* requiredFormHeader(Glyph glyph, const QString& title, QWidget* parent)
{
    const auto& t = l10n::AppL10n::of();
    // The note and the title are made without a parent; deviceFormHeader() gives them one.
    auto* note = new QLabel(requiredMarkText(t.requiredMarkBefore(), t.requiredMarkAfter()));
    note->setTextFormat(Qt::RichText);
    return deviceFormHeader(glyph, new QLabel(title), note, parent);
}

QFrame* deviceFormDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #ebeef5;"));
    return line;
}

QWidget* deviceFormHeader(Glyph glyph, QLabel* title, QLabel* note, QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 4);
    line->addWidget(glyphLabel(glyph, 18, header->palette().color(QPalette::Highlight), header));
    title->setParent(header);
    // Read after the title has its new parent, so the bold font builds on the one inherited there.
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    line->addWidget(title);
    line->addStretch();
    if (note) {
        note->setParent(header);
        line->addWidget(note);
    }
    return header;
}

QString requiredMarkText(const QString& before, const QString& after)
{
    // The texts are escaped because the result is shown as rich text: "A & B" becomes "A &amp; B"
    // and shows as written. The label that takes the result has to use a rich text format.
    return before.toHtmlEscaped() + QStringLiteral("<span style=\"color:%1\">※</span>").arg(kErrorColour) +
           after.toHtmlEscaped();
}

QWidget* deviceFormRow(const QString& label, QWidget* field, bool required, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    auto* text = new QLabel(row);
    // alignLabelsIn() finds the label by this name; a row label without it would keep its own
    // width.
    text->setObjectName(kRowLabel);
    if (required) {
        text->setTextFormat(Qt::RichText);
        // Only the mark is markup; the label is escaped so that a "<" in it is shown and not read
        // as a tag.
        text->setText(label.toHtmlEscaped() + QStringLiteral(" <span style=\"color:%1\">※</span>").arg(kErrorColour));
    } else {
        text->setTextFormat(Qt::PlainText);
        text->setText(label);
    }
    line->addWidget(text);
    field->setParent(row);
    line->addWidget(field, 1);
    return row;
}

void alignFormLabels(QWidget* form)
{
    // Covers the rows present now. The filter repeats it later, so a row added afterwards is
    // aligned at the next show or font or style change. One call per form is enough, since each
    // call installs another filter.
    alignLabelsIn(form);
    new LabelColumn(form);
}

QPushButton* deviceSelector(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFixedHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    // A layout inside the button holds the arrow at the right edge. The 16-pixel arrow and the
    // 10-pixel margin take 26 pixels, within the 32 of right padding in the style sheet, so the
    // text does not run under the arrow.
    auto* inside = new QHBoxLayout(button);
    inside->setContentsMargins(0, 0, 10, 0);
    inside->addStretch();
    auto* arrow = glyphLabel(Glyph::chevronDown, 16, QColor(0xa8, 0xab, 0xb2), button);
    // Without this the label would take the mouse over the arrow; now a press there reaches the
    // button.
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(arrow);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { background: #f5f6f8; border: none; border-radius: 6px; padding: 0 32px 0 10px;"
        " text-align: left; }"
        "QPushButton[hint=\"true\"] { color: #a8abb2; }"));
    return button;
}

void setSelectorText(QPushButton* selector, const QString& text, bool hint)
{
    selector->setText(text);
    // Set before the style is applied again: Qt does not re-evaluate a [hint="true"] selector when
    // a property changes, so the colour would stay as it was without unpolish() and polish().
    selector->setProperty("hint", hint);
    selector->style()->unpolish(selector);
    selector->style()->polish(selector);
}

bool selectorShowsHint(const QPushButton* selector)
{
    // A selector whose text was not set yet has no such property, and the empty value reads as
    // false.
    return selector->property("hint").toBool();
}

}  // namespace client
