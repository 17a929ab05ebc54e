#pragma once

// The theme colour page: one cell per theme colour in a grid of four columns, each
// a gradient through the colour's ten shades with its label, under a strip with
// the colour's value; the configured colour's strip is blue and carries a dot. A
// tap switches to the colour.

#include "base/config/app_config.h"
#include "ui/settings/choice_grid.h"

#include <QWidget>

#include <vector>

namespace client {
class AppBar;
class AppServices;
class FeedbackView;
}  // namespace client

namespace app {

class AppConfigBloc;

// Its label, as the cells show it.
[[nodiscard]] QString themeColorLabel(ThemeColor color);
// "#" and the primary colour's ARGB in eight upper-case hexadecimal digits.
[[nodiscard]] QString themeColorCode(ThemeColor color);

class ThemeColorCell final : public ChoiceCell {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 30;

    explicit ThemeColorCell(ThemeColor color, QWidget* parent = nullptr);

    [[nodiscard]] ThemeColor color() const { return _color; }
    // The colour of the strip: blue when selected, else grey.
    [[nodiscard]] QColor headerColor() const;
    [[nodiscard]] QSize sizeHint() const override { return {150, 100}; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor _color;
};

class ThemeColorSettingPage final : public QWidget {
    Q_OBJECT
public:
    explicit ThemeColorSettingPage(client::AppServices& services, QWidget* parent = nullptr);

    [[nodiscard]] client::AppBar* appBar() const { return _bar; }
    // In the order of kThemeColors.
    [[nodiscard]] const std::vector<client::FeedbackView*>& taps() const { return _taps; }
    [[nodiscard]] const std::vector<ThemeColorCell*>& cells() const { return _cells; }

private:
    void _update(const AppConfig& config);

    client::AppBar* _bar;
    std::vector<client::FeedbackView*> _taps;
    std::vector<ThemeColorCell*> _cells;
};

}  // namespace app
