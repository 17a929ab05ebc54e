/*
 * Supplies the pieces of a settings card: the content column, its rows, combo boxes keyed by id,
 * and the framed card around them. A caller first makes the content under the dialog body, fills
 * it with rows, then hands it to buildSettingCard, which reads the content's parent before moving
 * it inside. Styles are set by object name, so a card's border and background don't spread to its
 * children.
 */
#include "ui/target_manager/widgets/setting_card.h"

#include <QComboBox>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace client {

QWidget* settingCardContent(QWidget* body, QVBoxLayout*& column)
{
    auto* content = new QWidget(body);
    column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    return content;
}

// The label takes the field's parent, so the field must already sit under the card's content. The
// field gets the spare width.
void addSettingRow(QVBoxLayout* into, QWidget* icon, const QString& label, QWidget* field)
{
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(plainLabel(label, field->parentWidget()));
    row->addWidget(field, 1);
    into->addLayout(row);
}

// An empty `shown` equals no id, so nothing is selected then, just as when its id is missing from
// the list.
void fillIdBox(QComboBox* box, const std::vector<qint64>& ids, std::optional<qint64> shown,
               const std::function<QString(qint64)>& label)
{
    box->clear();
    int current = -1;
    for (qint64 id : ids) {
        // The count before the entry is added is the index it will get: with ids 3, 5, 9 and 5
        // shown, the count is 1 when 5 comes up, so `current` becomes 1.
        if (shown == id)
            current = box->count();
        box->addItem(label(id), QVariant::fromValue(id));
    }
    // Set even when -1, because a combo box selects its first entry by itself once one is added.
    box->setCurrentIndex(current);
}

void onIdChosen(QComboBox* box, QObject* context, std::function<void(qint64)> chosen)
{
    // `activated` comes only from the user's own choice, not from clear() or setCurrentIndex(), so
    // refilling the box doesn't report a choice back.
    QObject::connect(box, &QComboBox::activated, context, [box, chosen = std::move(chosen)](int index) {
        if (index >= 0)
            chosen(box->itemData(index).value<qint64>());
    });
}

// The colour's own alpha is replaced. For example, (22, 119, 255) with 0.2 gives "rgba(22, 119,
// 255, 0.20)".
QString styleRgba(QColor color, qreal alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 2);
}

void addSoftShadow(QWidget* widget, int blur)
{
    // The widget takes ownership of the effect and drops an earlier one, as it can hold only one.
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setBlurRadius(blur);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 40));
    widget->setGraphicsEffect(shadow);
}

QWidget* buildSettingCard(QWidget* content, const QColor& accent, QWidget* icon, const QString& title)
{
    // Must read the content's parent before the content is moved into the card below.
    auto* card = new QFrame(content->parentWidget());
    card->setObjectName(QStringLiteral("settingCard"));
    card->setStyleSheet(QStringLiteral("#settingCard { background: palette(base); border: 1px solid palette(mid);"
                                       " border-radius: 12px; }"));
    addSoftShadow(card, 12);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* strip = new QFrame(card);
    strip->setObjectName(QStringLiteral("settingCardHeader"));
    strip->setStyleSheet(QStringLiteral("#settingCardHeader { border-top-left-radius: 12px;"
                                        " border-top-right-radius: 12px; background: qlineargradient(x1:0, y1:0,"
                                        " x2:1, y2:0, stop:0 %1, stop:1 %2); }")
                             .arg(styleRgba(accent, 0.10), styleRgba(accent, 0.05)));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(16, 10, 16, 10);
    icon->setParent(strip);
    icon->setFixedSize(28, 28);
    if (auto* label = qobject_cast<QLabel*>(icon))
        label->setAlignment(Qt::AlignCenter);
    // Appended as bare declarations, so a sheet the icon already has must also be bare
    // declarations, ended by a semicolon.
    icon->setStyleSheet(icon->styleSheet()
                        + QStringLiteral(" background: %1; border-radius: 6px;").arg(styleRgba(accent, 0.20)));
    row->addWidget(icon);
    auto* heading = new QLabel(title, strip);
    heading->setTextFormat(Qt::PlainText);
    heading->setObjectName(QStringLiteral("settingCardTitle"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    row->addWidget(heading, 1);
    column->addWidget(strip);

    auto* inner = new QWidget(card);
    auto* innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(16, 16, 16, 16);
    content->setParent(inner);
    innerColumn->addWidget(content);
    column->addWidget(inner);
    return card;
}

}  // namespace client
