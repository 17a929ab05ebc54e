#pragma once

// The account tab's menu: the language tile, then the pages the tab opens, each a
// row that pushes its path as a new page above the tab. "Work Orders" shows only
// for a logged-in user (as the tab saw it when it built the menu), "View Logs" only
// while debug mode is on; the menu rebuilds when debug mode changes.

#include "ui/components/glyph_icon.h"

#include <QList>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace app {
class AppConfigBloc;
}

namespace client {

class MePageItem final : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        enum class Kind { gap, language, item };
        Kind kind = Kind::item;
        QString title;  // items only
        QString path;   // items only; empty: the row does nothing
        Glyph glyph = Glyph::article;
        bool divider = false;
    };

    MePageItem(bool loggedIn, app::AppConfigBloc& config, QWidget* parent = nullptr);

    [[nodiscard]] bool loggedIn() const { return _loggedIn; }
    // The menu as it stands, top to bottom.
    [[nodiscard]] const QList<Entry>& entries() const { return _entries; }
    [[nodiscard]] QStringList itemTitles() const;
    // The menu for these flags, in the active language.
    [[nodiscard]] static QList<Entry> entriesFor(bool loggedIn, bool debugMode);

protected:
    void changeEvent(QEvent* event) override;

private:
    void _buildChild();
    [[nodiscard]] QWidget* _buildItem(const Entry& entry);
    void _open(const QString& path);

    bool _loggedIn;
    app::AppConfigBloc& _config;
    QVBoxLayout* _list;
    QList<Entry> _entries;
    bool _builtDebugMode = false;
};

}  // namespace client
