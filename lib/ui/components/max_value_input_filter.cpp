#include "ui/components/max_value_input_filter.h"

#include <QLineEdit>
#include <QValidator>

#include <optional>

namespace client {
namespace {

// The rule with the previous value left implicit: none when the edit is refused.
std::optional<TextEditValue> filterEdit(const TextEditValue& edited, qint64 max)
{
    TextEditValue out{QString(), 0};
    for (int i = 0; i < edited.text.size(); ++i) {
        const QChar c = edited.text.at(i);
        // Not QChar::isDigit: that lets other scripts' digits through.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            out.text.append(c);
            if (i < edited.cursor)
                ++out.cursor;
        }
    }
    if (out.text.isEmpty())
        return out;
    bool ok = false;
    const qlonglong value = out.text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    if (value > max) {
        out.text = QString::number(max);
        out.cursor = static_cast<int>(out.text.size());
    }
    return out;
}

// A QLineEdit undoes an edit its validator calls invalid and takes the text it
// rewrites, before any signal: the edit's listeners only see filtered texts.
class MaxValueValidator final : public QValidator {
public:
    MaxValueValidator(qint64 max, QObject* parent) : QValidator(parent), _max(max) {}

    State validate(QString& input, int& pos) const override
    {
        if (_bypass)
            return Acceptable;
        const std::optional<TextEditValue> filtered = filterEdit(TextEditValue{input, pos}, _max);
        if (!filtered)
            return Invalid;
        input = filtered->text;
        pos = filtered->cursor;
        return Acceptable;
    }

    bool _bypass = false;

private:
    qint64 _max;
};

}  // namespace

TextEditValue filterMaxValueEdit(const TextEditValue& previous, const TextEditValue& edited, qint64 max)
{
    return filterEdit(edited, max).value_or(previous);
}

void installMaxValueInputFilter(QLineEdit* edit, qint64 max)
{
    edit->setValidator(new MaxValueValidator(max, edit));
}

void setUnfilteredText(QLineEdit* edit, const QString& text)
{
    auto* validator = dynamic_cast<MaxValueValidator*>(const_cast<QValidator*>(edit->validator()));
    if (validator)
        validator->_bypass = true;
    edit->setText(text);
    if (validator)
        validator->_bypass = false;
}

}  // namespace client
