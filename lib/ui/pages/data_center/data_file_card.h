#pragma once

// One listed file: its icon, its name cut to one line, its time and size, and the
// Share, Open, Show in folder and Delete buttons, whose clicks the page handles.

#include "base/l10n/enum/language.h"
#include "ui/pages/data_center/data_files.h"

#include <QFrame>

class QLabel;
class QToolButton;

namespace client {

// The danger colour of Delete and Delete All.
inline constexpr QRgb kDangerColor = 0xffe5484d;

class DataFileCard final : public QFrame {
    Q_OBJECT
public:
    DataFileCard(DataFile file, l10n::Language language, QWidget* parent = nullptr);

    [[nodiscard]] const DataFile& file() const { return _file; }
    [[nodiscard]] QString fileName() const;
    // "<time>  <size>".
    [[nodiscard]] QString details() const;

    [[nodiscard]] QToolButton* shareButton() const { return _share; }
    [[nodiscard]] QToolButton* openButton() const { return _open; }
    [[nodiscard]] QToolButton* revealButton() const { return _reveal; }
    [[nodiscard]] QToolButton* deleteButton() const { return _delete; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _elide();

    DataFile _file;
    QLabel* _name;
    QLabel* _details;
    QToolButton* _share;
    QToolButton* _open;
    QToolButton* _reveal;
    QToolButton* _delete;
};

}  // namespace client
