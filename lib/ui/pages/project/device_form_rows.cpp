#include "ui/pages/project/device_form_rows.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace client {

namespace {

const QString kErrorColour = QStringLiteral("#f56c6c");
const QString kRowLabel = QStringLiteral("rowLabel");

void alignLabelsIn(QWidget* form)
{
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
    explicit LabelColumn(QWidget* form) : QObject(form), _form(form) { form->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == _form && (type == QEvent::Show || type == QEvent::FontChange || type == QEvent::StyleChange))
            alignLabelsIn(_form);
        return false;
    }

private:
    QWidget* _form;
};

}  // namespace

QWidget* deviceFormHeader(Glyph glyph, QLabel* title, QLabel* note, QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 4);
    line->addWidget(glyphLabel(glyph, 18, header->palette().color(QPalette::Highlight), header));
    title->setParent(header);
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
    return before.toHtmlEscaped() + QStringLiteral("<span style=\"color:%1\">※</span>").arg(kErrorColour) +
           after.toHtmlEscaped();
}

QWidget* deviceFormRow(const QString& label, QWidget* field, bool required, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    auto* text = new QLabel(row);
    text->setObjectName(kRowLabel);
    if (required) {
        text->setTextFormat(Qt::RichText);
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
    alignLabelsIn(form);
    new LabelColumn(form);
}

QPushButton* deviceSelector(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFixedHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    auto* inside = new QHBoxLayout(button);
    inside->setContentsMargins(0, 0, 10, 0);
    inside->addStretch();
    auto* arrow = glyphLabel(Glyph::chevronDown, 16, QColor(0xa8, 0xab, 0xb2), button);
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
    selector->setProperty("hint", hint);
    selector->style()->unpolish(selector);
    selector->style()->polish(selector);
}

bool selectorShowsHint(const QPushButton* selector)
{
    return selector->property("hint").toBool();
}

}  // namespace client
