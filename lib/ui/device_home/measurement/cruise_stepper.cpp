/*
 * Builds a row in which the two buttons and the typed input all act on one spin box, the only
 * holder of the value and its range. Its change signal is passed on as valueEdited unless _setting
 * marks the change as coming from setValue.
 */
#include "ui/device_home/measurement/cruise_stepper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

namespace client {

CruiseStepper::CruiseStepper(l10n::Text label, int min, int max, int value, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* name = new QLabel(this);
    l10n::liveText(name, &QLabel::setText, label);
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    layout->addWidget(name, 1);

    _minus = new QToolButton(this);
    _minus->setText(QStringLiteral("−"));
    _minus->setFixedSize(28, 28);
    _number = new QSpinBox(this);
    _number->setRange(min, max);
    _number->setButtonSymbols(QAbstractSpinBox::NoButtons);
    _number->setAlignment(Qt::AlignCenter);
    // A typed number counts once the edit is done, not at every digit.
    _number->setKeyboardTracking(false);
    _number->setFixedWidth(64);
    // Set ahead of the connect below, so the starting value is not reported as an edit.
    _number->setValue(value);
    _plus = new QToolButton(this);
    _plus->setText(QStringLiteral("+"));
    _plus->setFixedSize(28, 28);
    layout->addWidget(_minus);
    layout->addWidget(_number);
    layout->addWidget(_plus);

    // The spin box does not wrap, so a click at the end of the range changes nothing and emits
    // nothing.
    connect(_minus, &QToolButton::clicked, this, [this] { _number->stepBy(-1); });
    connect(_plus, &QToolButton::clicked, this, [this] { _number->stepBy(1); });
    connect(_number, &QSpinBox::valueChanged, this, [this](int v) {
        if (!_setting)
            Q_EMIT valueEdited(v);
    });
}

int CruiseStepper::value() const
{
    return _number->value();
}

void CruiseStepper::setValue(int value)
{
    // valueChanged fires inside the next call, so the flag has to be up before it and down right
    // after.
    _setting = true;
    _number->setValue(value);
    _setting = false;
}

}  // namespace client
