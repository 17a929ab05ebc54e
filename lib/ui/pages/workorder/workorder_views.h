#pragma once

// The pieces of screen every work-order screen shares: the entity icons, the card
// frame, the type cell with its sheet, the entity-type sheet, and the picking of one
// attachment.

#include "base/clock.h"
#include "view_models/workorder/workorder_attachment.h"

#include <QFrame>
#include <QPixmap>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QBoxLayout;
class QLabel;

namespace client {

// The entity type's icon (workorderEntityIcon) painted by the kit's glyph painter.
[[nodiscard]] QPixmap workorderEntityPixmap(const QString& entityType, int side, const QColor& ink);

// White fill, a one-pixel light grey border, radius 8: the frame of cards and
// sections, painted under the frame's own drawing; its children keep their own look.
void workorderCardDecoration(QFrame* frame);

// The scrolled column of a work-order screen, added to `outer` with all the height
// left: at most `maxWidth` wide, the space beside it split evenly. Its layout is a
// QVBoxLayout with the screens' margins and spacing.
[[nodiscard]] QWidget* workorderScrolledColumn(QWidget* page, QBoxLayout* outer, int maxWidth);

// A bottom sheet of rows, each closing the sheet with its code (closeSheet).
class WorkorderCodeSheet final : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString code;
        QString label;
        std::optional<QPixmap> icon;
    };
    // `checked`: the code whose row carries a check mark; `arrows`: a forward arrow on
    // every row.
    WorkorderCodeSheet(const QString& title, const QList<Row>& rows, const QString& checked, bool arrows,
                       QWidget* parent = nullptr);

    [[nodiscard]] QStringList codes() const { return _codes; }
    // Closes the sheet as a tap on that row does.
    void choose(const QString& code);
    // The code a sheet closed with; none when it was dismissed.
    [[nodiscard]] static std::optional<QString> codeOf(const QVariant& closedWith);

private:
    QStringList _codes;
};

// The type sheet: the four types, the current one checked.
[[nodiscard]] WorkorderCodeSheet* workorderTypeSheet(const QString& current);
// PROJECT, POINT, ALARM, DEVICE with their icons (USER is not offered).
class WorkorderEntityTypeSelectorSheet final {
public:
    [[nodiscard]] static WorkorderCodeSheet* create();
};

// "Type", the chosen type's label and a forward arrow; a tap opens the type sheet and
// emits changed() only for another type.
class WorkorderTypeCell final : public QFrame {
    Q_OBJECT
public:
    explicit WorkorderTypeCell(QString value, QWidget* parent = nullptr);

    [[nodiscard]] const QString& value() const { return _value; }
    void setValue(const QString& value);
    [[nodiscard]] QString shownText() const;
    QCoro::Task<> choose();

Q_SIGNALS:
    void changed(const QString& code);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString _value;
    QLabel* _label;
};

// Lets the user pick one file for a work order. None when the picker was cancelled,
// the file has no path, or it is refused (a warning toast while `view` is shown: its
// type, then its size, also when it grew past the limit after picking). A file that
// cannot be read raises.
[[nodiscard]] QCoro::Task<std::optional<WorkorderAttachmentDraft>> pickWorkorderAttachment(QWidget* view,
                                                                                         Clock& clock);

}  // namespace client
