#pragma once

// The font page: its title drawn in the configured font, and one cell per font
// name in a grid of four columns, each showing a sample in its font under a strip
// with the font's name; the configured font's strip is blue and carries a dot. A
// tap switches the whole application to the font.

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

class FontCell final : public ChoiceCell {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 30;

    FontCell(const QString& fontName, l10n::Language language, QWidget* parent = nullptr);

    [[nodiscard]] QString fontName() const { return _fontName; }
    // The font its name and sample are drawn in.
    [[nodiscard]] QFont sampleFont() const;
    void setLanguage(l10n::Language language);
    [[nodiscard]] QColor headerColor() const;
    [[nodiscard]] QSize sizeHint() const override { return {150, 110}; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString _fontName;
    l10n::Language _language;
};

class FontSettingPage final : public QWidget {
    Q_OBJECT
public:
    explicit FontSettingPage(client::AppServices& services, QWidget* parent = nullptr);

    [[nodiscard]] client::AppBar* appBar() const { return _bar; }
    // In the order of fontFamilies().
    [[nodiscard]] const std::vector<client::FeedbackView*>& taps() const { return _taps; }
    [[nodiscard]] const std::vector<FontCell*>& cells() const { return _cells; }

private:
    void _update(const AppConfig& config);

    client::AppBar* _bar;
    std::vector<client::FeedbackView*> _taps;
    std::vector<FontCell*> _cells;
};

}  // namespace app
