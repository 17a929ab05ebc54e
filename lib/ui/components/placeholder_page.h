#pragma once

// A page that holds a route's place until its screen is built: the page's title from
// the string table and a note that it is not available yet, both in the active
// language.

#include "base/l10n/gen/app_l10n.h"

#include <QWidget>

class QLabel;

namespace client {

class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    // The member of the string table that holds the page's title.
    using Title = QString (l10n::AppL10n::*)() const;

    explicit PlaceholderPage(Title title, QWidget* parent = nullptr);

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString note() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void _retranslate();

    Title _title;
    QLabel* _heading = nullptr;
    QLabel* _note = nullptr;
};

}  // namespace client
