#pragma once

// The language page, shown as a bottom sheet: the four languages, the configured
// one checked; a tap switches to it and the sheet stays open, redrawn in the new
// language.

#include <QWidget>

#include <vector>

class QLabel;

namespace client {
class ListTile;
}

namespace app {

class AppConfigBloc;

// The list of the four languages.
class LanguageSetting final : public QWidget {
    Q_OBJECT
public:
    explicit LanguageSetting(AppConfigBloc& config, QWidget* parent = nullptr);

    // In the order of l10n::kLanguages.
    [[nodiscard]] const std::vector<client::ListTile*>& rows() const { return _rows; }
    [[nodiscard]] bool isChecked(std::size_t row) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void _update();

    AppConfigBloc& _config;
    std::vector<client::ListTile*> _rows;
};

class LanguageSettingPage final : public QWidget {
    Q_OBJECT
public:
    explicit LanguageSettingPage(AppConfigBloc& config, QWidget* parent = nullptr);

    [[nodiscard]] QString title() const;
    [[nodiscard]] LanguageSetting* list() const { return _list; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QLabel* _title;
    LanguageSetting* _list;
};

}  // namespace app
