#pragma once

// The M9 manager opened on its Targets tab, with the instrument's stored cruise paths
// set by the tests and the tab's and the cruise sheet's widgets at hand.

#include "m9_fixture.h"

#include "ui/target_manager/cruise_path/view_path_popup.h"
#include "ui/target_manager/m9/m9_cruise_cards.h"
#include "ui/target_manager/m9/m9_target_card.h"
#include "ui/target_manager/m9/m9_targets_tab.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace m9test {

// One stored point: id and angles.
struct P {
    int id;
    double x = 0;
    double y = 0;
};

// A path as the instrument stores it.
inline client::Json cruisePath(int id, const QList<P>& points = {})
{
    client::Json list = client::Json::array();
    for (const auto& p : points) {
        list.push_back({{"id", p.id},
                        {"targets", client::Json::array()},
                        {"transitionTarget", nullptr},
                        {"xAngle", p.x},
                        {"yAngle", p.y},
                        {"basePointTarget", nullptr},
                        {"setting", nullptr}});
    }
    return {{"id", id}, {"enabled", true}, {"order", 0}, {"fallbackFor", nullptr}, {"cruisePoints", list}};
}

class TargetsFixture : public M9Fixture {
protected:
    static constexpr const char* kPaths = "getCruisePaths";
    static constexpr const char* kMove = "wyMoveMotor";
    static constexpr const char* kRemove = "removeTargetCruisePath";

    [[nodiscard]] client::M9TargetsTab* targetsTab() const { return page->targetsTab(); }

    [[nodiscard]] QStringList cardIds() const
    {
        QStringList out;
        for (const auto* card : targetsTab()->cards())
            out << card->target().targetId;
        return out;
    }
    [[nodiscard]] client::M9TargetCard* card(const QString& id) const
    {
        for (auto* c : targetsTab()->cards())
            if (c->target().targetId == id)
                return c;
        return nullptr;
    }

    // The entries of a choice list, as shown.
    [[nodiscard]] static QStringList entries(const QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // Chooses the entry shown as `text`, as a user does.
    static void choose(QComboBox* box, const QString& text)
    {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
        support::processEvents();
    }

    // The cruise paths "Move" read, once read.
    [[nodiscard]] bool waitPathsRead()
    {
        return support::waitUntil([&] { return !targetsTab()->pathsLoading(); });
    }

    // The sheet from "Cruise Management", once its first load ended.
    client::ViewPathPopup* openSheet()
    {
        targetsTab()->cruiseManagementButton()->click();
        support::processEvents();
        sheet = qobject_cast<client::ViewPathPopup*>(topOverlayContent());
        EXPECT_NE(sheet.data(), nullptr);
        if (sheet)
            EXPECT_TRUE(support::waitUntil([&] { return sheet && !sheet->isLoading(); }));
        return sheet;
    }

    // Each path card's title and count line, then its points' titles or "-" for
    // its "Not Points" line, in the order shown.
    [[nodiscard]] QStringList sheetLayout() const
    {
        QStringList out;
        for (const auto* path : sheet->plainPathCards()) {
            out << path->title()->text() + QStringLiteral(" | ") + path->countLine()->text();
            bool any = false;
            for (const auto* point : sheet->plainPointCards()) {
                if (point->pathId() == path->pathId()) {
                    out << QStringLiteral("  ") + point->title()->text();
                    any = true;
                }
            }
            if (!any)
                out << QStringLiteral("  -");
        }
        return out;
    }
    [[nodiscard]] client::M9CruisePathCard* sheetPath(int id) const
    {
        for (auto* path : sheet->plainPathCards())
            if (path->pathId() == id)
                return path;
        return nullptr;
    }
    [[nodiscard]] client::M9CruisePointCard* sheetPoint(int pathId, int id) const
    {
        for (auto* point : sheet->plainPointCards())
            if (point->pathId() == pathId && point->pointId() == id)
                return point;
        return nullptr;
    }

    QPointer<client::ViewPathPopup> sheet;
};

}  // namespace m9test
