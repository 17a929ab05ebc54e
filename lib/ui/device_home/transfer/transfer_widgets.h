#pragma once

// The small pieces the export and sync dialogs share: status tags, selectable tags,
// the All toggle, the time-range field and the progress panel.

#include "ui/device_home/transfer/transfer_values.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QWidget>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace client {

class TargetBloc;

enum class TagTone { success, warning, danger, neutral };

struct TransferTag {
    QString text;
    TagTone tone;
};

// Replaces the tags in `box` by `tags`, top to bottom; none hides the box's space.
void showTransferTags(QVBoxLayout* box, const QList<TransferTag>& tags);
[[nodiscard]] QStringList transferTagTexts(const QVBoxLayout* box);

// The pop-up width of both dialogs over the window of `anchor`: its width, at most 450.
[[nodiscard]] qreal transferDialogWidth(const QWidget* anchor);

// The ids of the holder's targets now, in list order.
[[nodiscard]] QStringList transferTargetIds(const TargetBloc& targets);

// A rounded, coloured line of plain text.
[[nodiscard]] QLabel* makeStatusTag(const QString& text, TagTone tone, QWidget* parent);

// A label that toggles; its text is shown as it is.
class SelectableTag final : public QPushButton {
    Q_OBJECT
public:
    SelectableTag(const QString& text, bool selected, QWidget* parent = nullptr);
    [[nodiscard]] QString label() const { return _label; }
    // Without a signal, as the owner's refresh does.
    void setSelected(bool selected);

private:
    void _restyle();
    QString _label;
};

// "All" after a box that is ticked, shows a minus or is empty.
class AllToggle final : public QAbstractButton {
    Q_OBJECT
public:
    explicit AllToggle(QWidget* parent = nullptr);
    void setState(TargetSelection::AllState state);
    [[nodiscard]] TargetSelection::AllState state() const { return _state; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TargetSelection::AllState _state = TargetSelection::AllState::none;
};

// A framed field: calendar mark, the range (or the grey placeholder), a chevron.
class RangeField final : public QAbstractButton {
    Q_OBJECT
public:
    explicit RangeField(QWidget* parent = nullptr);
    void setRange(const std::optional<DayRange>& range);
    // What the field shows.
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] bool showsPlaceholder() const { return !_range; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<DayRange> _range;
};

// A line of text, a bar with its percentage and two buttons side by side.
class TransferProgressPanel final : public QWidget {
    Q_OBJECT
public:
    TransferProgressPanel(const QString& stopText, const QString& backgroundText, QWidget* parent = nullptr);

    // `percent` from 0 to 100; the bar clamps it.
    void setProgress(const QString& text, double percent);

    [[nodiscard]] QLabel* textLabel() const { return _text; }
    [[nodiscard]] QLabel* percentLabel() const { return _percent; }
    [[nodiscard]] QProgressBar* bar() const { return _bar; }
    [[nodiscard]] QPushButton* stopButton() const { return _stop; }
    [[nodiscard]] QPushButton* backgroundButton() const { return _background; }

private:
    QLabel* _text;
    QProgressBar* _bar;
    QLabel* _percent;
    QPushButton* _stop;
    QPushButton* _background;
};

}  // namespace client
