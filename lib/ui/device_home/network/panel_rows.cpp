/*
 * Builds the labels, rows and inputs that the network panels put in their columns, and reports a
 * failed load. Translated texts are bound through liveText instead of being set once, so they
 * follow a change of language.
 */
#include "ui/device_home/network/panel_rows.h"

#include "base/async.h"
#include "ui/components/toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace client {

QLabel* panelLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* panelLabel(l10n::Text text, QWidget* parent)
{
    // Starts empty; liveText supplies the text, and the plain-text format is already in place by
    // then.
    QLabel* label = panelLabel(QString(), parent);
    l10n::liveText(label, &QLabel::setText, text);
    return label;
}

QLabel* panelNote(l10n::Text text, QWidget* parent)
{
    QLabel* label = panelLabel(text, parent);
    label->setForegroundRole(QPalette::PlaceholderText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    return label;
}

QWidget* panelRow(QWidget* label, QWidget* control, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->addWidget(label, 1);
    // A null control gives a row with the label alone, filling the width.
    if (control)
        layout->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
    return line;
}

QLineEdit* panelInput(const char* name, l10n::Text hint, QWidget* parent)
{
    auto* input = new QLineEdit(parent);
    input->setObjectName(QLatin1String(name));
    input->setFixedWidth(kPanelInputWidth);
    l10n::liveText(input, &QLineEdit::setPlaceholderText, hint);
    return input;
}

QCoro::Task<> awaitLoad(QWidget* panel, Clock& clock, QCoro::Task<std::optional<QString>> loading)
{
    // Taken before the wait, since the panel can be destroyed while the load runs; `panel` is
    // touched afterwards only if the guard still holds.
    const LifeGuard guard(panel);
    const std::optional<QString> failure = co_await std::move(loading);
    if (guard && failure)
        showToast(panel, *failure, clock, ToastKind::failure);
}

}  // namespace client
