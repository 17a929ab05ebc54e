#pragma once

// What the managers' target cards share: the frame, bordered thicker and badged in
// its corner when selected; the bold id; the role tags and the info tags; the cruise
// line; the "last initialization" line; and the reference point, setting and delete
// buttons. A tap beside the buttons selects the target. A card shows a copy of the
// target and keeps no state: its list builds it again when the target or the
// selection changes. Each kind lays its parts out in its own order and look.

#include "model/target.h"

#include <QFrame>
#include <QStringList>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace client {

struct TargetCardActions {
    std::function<void(const Target&)> onTap;
    std::function<void(const Target&)> onReferencePoint;
    std::function<void(const Target&)> onSetting;
    std::function<void(const Target&)> onDelete;
};

class TargetCard : public QFrame {
    Q_OBJECT
public:
    [[nodiscard]] const Target& target() const { return _target; }
    [[nodiscard]] bool selected() const { return _selected; }
    [[nodiscard]] QString idText() const;
    // The header's role tags, then the info tags, as shown.
    [[nodiscard]] const QStringList& tags() const { return _tags; }
    // Empty when the target was never initialised.
    [[nodiscard]] QString initializationText() const;
    [[nodiscard]] QLabel* badge() const { return _badge; }
    [[nodiscard]] QPushButton* referenceButton() const { return _reference; }
    [[nodiscard]] QPushButton* settingButton() const { return _setting; }
    [[nodiscard]] QPushButton* deleteButton() const { return _delete; }

protected:
    static const QString kBrand;
    static const QString kSuccess;

    // `kind` names the card (kind + "TargetCard") and its parts (kind + "Card…").
    TargetCard(const QString& kind, Target target, bool selected, TargetCardActions actions, QWidget* parent);

    [[nodiscard]] QVBoxLayout* column() const { return _column; }
    [[nodiscard]] QString partName(const char* part) const;

    // The bold id label, kept for idText(); the caller places it.
    QLabel* makeId(const QString& text);
    // A framed tag in `ink` on `fill`.
    [[nodiscard]] QLabel* makeTag(const QString& text, const QString& ink, const QString& fill,
                                  QWidget* parent) const;
    // A framed tag in the header, noted in tags().
    void addHeaderTag(QHBoxLayout* header, const QString& text, const QString& ink, const QString& fill);
    void noteTag(const QString& text) { _tags << text; }
    // The info tags, framed, in a flowing row.
    void addInfoTags();
    // The cruise line's parts joined in one label; nothing when empty.
    void addCruiseLine(QStringList parts);
    // "Last initialization …" in a green strip, when the target was initialised.
    void addInitialization(qint64 nowMs);
    // Ties the buttons, which the kind made and placed, to the actions.
    void takeButtons(QPushButton* reference, QPushButton* setting, QPushButton* remove);
    // The corner badge of a selected card; made last so it lies on top.
    void addBadge();

    [[nodiscard]] const QStringList& cruiseParts() const { return _cruise; }

    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString _kind;
    Target _target;
    bool _selected;
    TargetCardActions _actions;
    QVBoxLayout* _column;
    QStringList _tags;
    QStringList _cruise;
    QLabel* _id = nullptr;
    QLabel* _init = nullptr;
    QLabel* _badge = nullptr;
    QPushButton* _reference = nullptr;
    QPushButton* _setting = nullptr;
    QPushButton* _delete = nullptr;
};

}  // namespace client
