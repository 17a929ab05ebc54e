/*
 * Lays out a heading row, a coloured dot beside a bold title, above a tinted Panel that is given
 * the content. Both colours are derived from `primary` once, in the constructor; afterwards only
 * the title can be changed, and its label is also where title() reads it from.
 */
#include "ui/components/info_panel.h"

#include "ui/components/panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace client {
namespace {

// A filled circle that takes up its whole fixed 8 × 8 area; without antialiasing its edge would
// look jagged at that size.
class Dot final : public QWidget {
public:
    Dot(const QColor& color, QWidget* parent) : QWidget(parent), _color(color) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor _color;
};

}  // namespace

InfoPanel::InfoPanel(const QString& title, QWidget* content, const QColor& primary, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("infoPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new Dot(primary, this), 0, Qt::AlignVCenter);
    _title = new QLabel(title, this);
    _title->setObjectName(QStringLiteral("infoPanelTitle"));
    // Plain text keeps a title containing markup characters from being read as rich text.
    _title->setTextFormat(Qt::PlainText);
    QFont bold = _title->font();
    bold.setBold(true);
    _title->setFont(bold);
    // The stretch gives the title all the width the dot leaves, which keeps both at the left.
    head->addWidget(_title, 1);
    layout->addLayout(head);
    QColor fill = primary;
    // An alpha of 33 out of 255 is about 13 percent, so the background shows through. The change
    // is made on a copy, and the dot keeps the full colour.
    fill.setAlpha(33);
    _panel = new Panel(fill, content, this);
    layout->addWidget(_panel);
}

QString InfoPanel::title() const
{
    return _title->text();
}

void InfoPanel::setTitle(const QString& title)
{
    _title->setText(title);
}

}  // namespace client
