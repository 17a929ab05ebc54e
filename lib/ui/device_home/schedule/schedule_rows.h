#pragma once

// The rows the schedule editor is made of: choice rows that open a picker, number
// inputs with their message line, a box that lays two parts side by side from a
// width on, and the look's colours.

#include "base/l10n/language_follower.h"

#include <QBoxLayout>
#include <QColor>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace client {

namespace schedule_look {
[[nodiscard]] QColor brand();
inline const QColor kError{0xF4, 0x43, 0x36};
inline const QColor kWarning{0xFF, 0x98, 0x00};
inline const QColor kSecondaryText{0x75, 0x75, 0x75};
inline const QColor kInactiveText{0x9E, 0x9E, 0x9E};
inline const QColor kFieldFill{0xF2, 0xF3, 0xF5};
}  // namespace schedule_look

// Two parts side by side (with stretch factors) while at least `threshold` wide,
// one above the other when narrower.
class ResponsiveBox final : public QWidget {
    Q_OBJECT
public:
    ResponsiveBox(int threshold, QWidget* first, int firstStretch, QWidget* second, int secondStretch,
                  QWidget* parent = nullptr);

    [[nodiscard]] bool sideBySide() const { return _layout->direction() == QBoxLayout::LeftToRight; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int _threshold;
    QBoxLayout* _layout;
};

// A label at the left and the current option at the right (brand colour, at most
// 150 wide, one line) with an arrow; a click opens a one-column picker titled with
// the label at the current option. Inactive: grey text, no arrow, no picker.
class ChoiceRow final : public QWidget {
    Q_OBJECT
public:
    explicit ChoiceRow(l10n::Text label, QWidget* parent = nullptr);

    // `current` is the index into `options`; -1 when the value is none of them.
    void setOptions(const QStringList& options, int current, bool active);
    [[nodiscard]] QString valueText() const;
    [[nodiscard]] bool isActive() const { return _active; }

Q_SIGNALS:
    void chosen(int index);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    l10n::Text _label;
    QStringList _options;
    int _current = -1;
    bool _active = true;
    QLabel* _value;
    QLabel* _arrow;
};

// A whole-number input with its validation message under it. Compact: the label at
// the left and a small centred field at the right. Labelled: a full-width field with
// the label at the left (150 wide from a row of 340, else 128), the value
// right-aligned and a unit at the right. User edits go through the max-value filter.
class ScheduleNumberInput final : public QWidget {
    Q_OBJECT
public:
    enum class Kind { compact, labelled };

    ScheduleNumberInput(Kind kind, l10n::Text label, int max, l10n::Text unit = nullptr, QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* edit() const { return _edit; }
    [[nodiscard]] QString text() const;
    // Shows `text` unless it already does (the cursor stays while the user types).
    void setText(const QString& text);
    // The message under the field; empty hides it.
    void setError(const QString& message);
    [[nodiscard]] QString error() const;

Q_SIGNALS:
    // The user changed the text (already filtered).
    void edited(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Kind _kind;
    QLabel* _label;
    QLineEdit* _edit;
    QLabel* _error;
};

}  // namespace client
