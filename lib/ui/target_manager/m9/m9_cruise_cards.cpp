#include "ui/target_manager/m9/m9_cruise_cards.h"

#include "base/l10n/gen/app_l10n.h"
#include "ui/components/glyph_icon.h"
#include "ui/target_manager/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {
namespace {

constexpr int kIconSide = 20;

QLabel* boldPlain(const QString& text, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QPushButton* dangerButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: #e5484d; border: none; padding: 2px 8px; }"));
    return button;
}

void styleCard(QFrame* card, const QString& name)
{
    card->setObjectName(name);
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: palette(base); border: 1px solid palette(mid); "
                                       "border-radius: 10px; }")
                            .arg(name));
}

void connectAction(QPushButton* button, std::function<void()> action)
{
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
}

}  // namespace

M9CruisePathCard::M9CruisePathCard(const CruisePath& path, std::function<void()> onDelete, QWidget* parent)
    : QFrame(parent), _pathId(path.id)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    styleCard(this, QStringLiteral("m9CruisePathCard"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->addWidget(glyphLabel(Glyph::route, kIconSide, palette().color(QPalette::Highlight), this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    _title = boldPlain(t.cruisePathDialogPath(QString::number(path.id)), this);
    titles->addWidget(_title);
    _count = plainLabel(t.m9cContainsPoints(static_cast<int>(path.cruisePoints.size())), this);
    _count->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
    titles->addWidget(_count);
    row->addLayout(titles, 1);
    _delete = dangerButton(t.cruisePathDeleteTip(), this);
    connectAction(_delete, std::move(onDelete));
    row->addWidget(_delete);
}

M9CruisePointCard::M9CruisePointCard(int pathId, const CruisePoint& point, std::function<void()> onMove,
                                     std::function<void()> onDelete, QWidget* parent)
    : QFrame(parent), _pathId(pathId), _pointId(point.id)
{
    const l10n::AppL10n& t = l10n::AppL10n::of();
    styleCard(this, QStringLiteral("m9CruisePointCard"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 8, 6);
    row->addWidget(glyphLabel(Glyph::location, kIconSide - 2, palette().color(QPalette::Highlight), this));
    _title = plainLabel(t.m9cPointTitle(QString::number(point.id)), this);
    row->addWidget(_title, 1);
    _move = new QPushButton(t.cruiseMove(), this);
    _move->setCursor(Qt::PointingHandCursor);
    _move->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid palette(highlight); color: palette(highlight); background: transparent; "
        "border-radius: 4px; padding: 2px 10px; }"));
    connectAction(_move, std::move(onMove));
    row->addWidget(_move);
    _delete = dangerButton(t.cruisePathDelete(), this);
    connectAction(_delete, std::move(onDelete));
    row->addWidget(_delete);
}

}  // namespace client
