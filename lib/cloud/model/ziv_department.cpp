/*
 * Reads departments and lays them out as an indented list for pickers. buildDepartmentTreeList
 * groups the departments by parent, sorts each group, then walks the groups from the roots with a
 * stack, setting the level that pickerText turns into blanks. Its input is left unchanged.
 */
#include "cloud/model/ziv_department.h"

#include "cloud/model/ziv_values.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace cloud {

using client::Json;

namespace {

ZivDepartment read(const Json& map, std::string_view nameKey, std::string_view fallbackNameKey)
{
    ZivDepartment d;
    d.id = ziv::textValue(ziv::member(map, "id"));
    d.name = ziv::textValue(ziv::memberOr(map, nameKey, fallbackNameKey));
    d.parentId = ziv::stringValue(ziv::member(map, "parentId"));
    return d;
}

}  // namespace

QString ZivDepartment::pickerText() const { return QString(2 * std::max(level, 0), QLatin1Char(' ')) + name; }

ZivDepartment ZivDepartment::fromJson(const Json& map) { return read(map, "deptName", "name"); }

ZivDepartment ZivDepartment::fromOwnerOrg(const Json& map) { return read(map, "name", "deptName"); }

QList<ZivDepartment> buildDepartmentTreeList(const QList<ZivDepartment>& departments)
{
    QSet<QString> ids;
    for (const auto& d : departments)
        ids.insert(d.id);

    const QString kRoot;  // no department has an empty id in the key space below
    QHash<QString, QList<ZivDepartment>> groups;
    for (const auto& d : departments) {
        const bool hasParent = d.parentId && !d.parentId->isEmpty() && ids.contains(*d.parentId);
        // The "#" keeps a department with an empty id, whose children key is "#", apart from the
        // root group.
        groups[hasParent ? QStringLiteral("#") + *d.parentId : kRoot].append(d);
    }
    for (auto& group : groups) {
        // Stable, so departments of equal name keep their input order.
        std::stable_sort(group.begin(), group.end(),
                         [](const ZivDepartment& a, const ZivDepartment& b) { return a.name < b.name; });
    }

    QList<ZivDepartment> out;
    out.reserve(departments.size());
    QSet<QString> walked;
    // (group key, next index, depth); an explicit stack keeps deep trees off the call stack.
    struct Frame {
        QString key;
        qsizetype next;
        int depth;
    };
    QList<Frame> stack{{kRoot, 0, 0}};
    walked.insert(kRoot);
    while (!stack.isEmpty()) {
        Frame& top = stack.last();
        // A department without children has no group, so its frame is dropped at once.
        const auto group = groups.constFind(top.key);
        if (group == groups.constEnd() || top.next >= group->size()) {
            stack.removeLast();
            continue;
        }
        // With A (id 1), B (parent 1) and C (parent 9, unknown), the roots are A and C, and the
        // list is A at 0, B at 1, C at 0.
        ZivDepartment d = (*group)[top.next++];
        d.level = top.depth;
        // Copied because the append below may move the stack's storage and leave `top` dangling.
        const int depth = top.depth;
        out.append(d);
        const QString childKey = QStringLiteral("#") + d.id;
        if (!walked.contains(childKey)) {
            walked.insert(childKey);
            stack.append({childKey, 0, depth + 1});
        }
    }
    return out;
}

}  // namespace cloud
