/*
 * Lays out a fixed-size card for one project and turns user input into signals. The card opens no
 * screen and deletes nothing: whoever created it connects to the signals and reads `project()`. It
 * keeps its own copy of the project and has no setter, so changed data needs a new card.
 */
#include "ui/pages/project/project_card.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/components/glyph_icon.h"
#include "ui/pages/project/floor_plan_picture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {

namespace {

QToolButton* iconButton(Glyph glyph, const QColor& ink, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(glyphIcon(glyph, 20, ink));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

ProjectCard::ProjectCard(ProjectInfo project, FloorPlanImageLoader& pictures, QWidget* parent)
    : QFrame(parent), _project(std::move(project))
{
    setFrameShape(QFrame::StyledPanel);
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 4);
    column->setSpacing(6);

    _picture = new FloorPlanPicture(pictures, FloorPlanPicture::Fill::cover, this);
    _picture->setFixedHeight(180);
    _picture->setEmptyTexts(l10n::AppL10n::of().projectNoImage());
    const FloorPlan* plan = _project.firstFloorPlan();
    // Without a floor plan the link is nullopt, and the picture has the text set above for that
    // case.
    _picture->setLink(plan ? plan->publicLink : std::nullopt);
    column->addWidget(_picture);

    _name = new QLabel(this);
    // Plain text shows a name such as "<b>A</b>" literally instead of reading it as markup.
    _name->setTextFormat(Qt::PlainText);
    _name->setAlignment(Qt::AlignCenter);
    _name->setWordWrap(true);
    QFont bold = _name->font();
    bold.setBold(true);
    _name->setFont(bold);
    const QFontMetrics metrics(bold);
    _name->setMaximumHeight(metrics.lineSpacing() * 2 + 2);
    // The name may fill two lines. The inner width is 232 - 16 = 216, so two lines hold 432
    // pixels; one average character is taken off as slack for the line break. An 8 pixel average
    // gives 424.
    _name->setText(metrics.elidedText(_project.name, Qt::ElideRight, (kWidth - 16) * 2 - metrics.averageCharWidth()));
    column->addWidget(_name);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    _alarm = iconButton(Glyph::notification, QColor(0xe6, 0xa2, 0x3c), this);
    _edit = iconButton(Glyph::pencil, palette().color(QPalette::Highlight), this);
    _delete = iconButton(Glyph::trash, QColor(0xf5, 0x6c, 0x6c), this);
    for (QToolButton* button : {_alarm, _edit, _delete})
        actions->addWidget(button);
    column->addLayout(actions);

    connect(_alarm, &QToolButton::clicked, this, &ProjectCard::alarmConfigRequested);
    connect(_edit, &QToolButton::clicked, this, &ProjectCard::editRequested);
    connect(_delete, &QToolButton::clicked, this, &ProjectCard::deleteRequested);
}

// Opens on release, not on press, so dragging off the card before letting go cancels the click: a
// release at x = 240 lies outside the 232 pixel width. Clicks on the three buttons are handled by
// the buttons themselves.
void ProjectCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT opened();
    QFrame::mouseReleaseEvent(event);
}

}  // namespace client
