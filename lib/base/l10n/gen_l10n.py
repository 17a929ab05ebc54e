#!/usr/bin/env python3
"""Generates the string tables (AppL10n and its four locales) from app_l10n.tsv.

Usage: gen_l10n.py TABLE.tsv OUT_HEADER OUT_SOURCE
A row with the wrong number of columns, a bad member name or a duplicate member stops
the build; an empty form is generated as an empty text and caught by the tests.
"""
import re
import sys

LOCALES = ["en", "ru", "zh", "zh_HK"]
CLASSES = {"en": "AppL10nEn", "ru": "AppL10nRu", "zh": "AppL10nZh", "zh_HK": "AppL10nZhHk"}
TYPES = {"int": "int", "text": "const QString&"}
NAME = re.compile(r"^[a-z][A-Za-z0-9]*$")


def fail(message):
    sys.stderr.write("app_l10n.tsv: " + message + "\n")
    sys.exit(1)


def unescape(cell):
    out, i = [], 0
    while i < len(cell):
        c = cell[i]
        if c == "\\" and i + 1 < len(cell):
            nxt = cell[i + 1]
            mapping = {"n": "\n", "t": "\t", "s": " ", "\\": "\\"}
            if nxt not in mapping:
                fail("unknown escape \\" + nxt + " in " + repr(cell))
            out.append(mapping[nxt])
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def literal(text):
    s = text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\t", "\\t")
    return 'u"' + s + '"'


def read_rows(path):
    rows, seen = [], set()
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    header_seen = False
    for number, line in enumerate(lines, 1):
        if not line.strip() or line.startswith("#"):
            continue
        cells = line.split("\t")
        if not header_seen:
            header_seen = True
            if cells[:2] != ["member", "parameters"]:
                fail("line %d: expected the header row" % number)
            continue
        if len(cells) != 2 + len(LOCALES):
            fail("line %d: expected %d columns, got %d" % (number, 2 + len(LOCALES), len(cells)))
        member = cells[0]
        if not NAME.match(member):
            fail("line %d: bad member name %r" % (number, member))
        if member in seen:
            fail("line %d: duplicate member %r" % (number, member))
        seen.add(member)
        params = []
        if cells[1].strip():
            for part in cells[1].split(","):
                pname, _, ptype = part.strip().partition(":")
                if not NAME.match(pname) or ptype not in TYPES:
                    fail("line %d: bad parameter %r" % (number, part))
                params.append((pname, ptype))
        forms = {loc: unescape(cell) for loc, cell in zip(LOCALES, cells[2:])}
        rows.append({"member": member, "params": params, "forms": forms})
    return rows


def signature(row):
    return ", ".join(TYPES[t] + " " + n for n, t in row["params"])


def body(row, text):
    if not row["params"]:
        return "return QStringLiteral(%s);" % literal(text)
    args = ", ".join('{u"%s", %s}' % (n, ("QString::number(%s)" % n) if t == "int" else n) for n, t in row["params"])
    return "return fillTemplate(QStringLiteral(%s), {%s});" % (literal(text), args)


def header(rows):
    out = [
        "#pragma once",
        "",
        "// Generated from base/l10n/app_l10n.tsv by gen_l10n.py; edit the table, not this file.",
        "",
        "#include <QString>",
        "#include <QStringView>",
        "",
        "#include <optional>",
        "#include <span>",
        "",
        "namespace l10n {",
        "",
        "// The string table: one member per user-visible text.",
        "class AppL10n {",
        "public:",
        "    virtual ~AppL10n() = default;",
        "",
        "    // The table's canonical locale name: \"en\", \"ru\", \"zh\" or \"zh_HK\".",
        "    [[nodiscard]] virtual QString localeName() const = 0;",
        "    // The active table of the run, set by activateLanguage(); fails before that.",
        "    [[nodiscard]] static const AppL10n& of();",
        "    // A text without parameters by its member name; nullopt for any other name.",
        "    [[nodiscard]] std::optional<QString> byName(QStringView member) const;",
        "",
    ]
    for r in rows:
        out.append("    [[nodiscard]] virtual QString %s(%s) const = 0;" % (r["member"], signature(r)))
    out += ["};", ""]
    for loc in LOCALES:
        cls = CLASSES[loc]
        base = "AppL10nZh" if loc == "zh_HK" else "AppL10n"
        final = "" if loc == "zh" else " final"
        out.append("class %s%s : public %s {" % (cls, final, base))
        out.append("public:")
        out.append("    [[nodiscard]] QString localeName() const override;")
        for r in rows:
            if loc == "zh_HK" and r["forms"]["zh_HK"] == r["forms"]["zh"]:
                continue
            out.append("    [[nodiscard]] QString %s(%s) const override;" % (r["member"], signature(r)))
        out += ["};", ""]
    out += [
        "// The table's rows with their four forms, as written in the table file.",
        "struct AppL10nRow {",
        "    const char16_t* member;",
        "    const char16_t* en;",
        "    const char16_t* ru;",
        "    const char16_t* zh;",
        "    const char16_t* zhHk;",
        "};",
        "[[nodiscard]] std::span<const AppL10nRow> appL10nRows();",
        "",
        "}  // namespace l10n",
        "",
    ]
    return "\n".join(out)


def source(rows, header_include):
    out = [
        "// Generated from base/l10n/app_l10n.tsv by gen_l10n.py; edit the table, not this file.",
        "",
        '#include "%s"' % header_include,
        "",
        "#include <array>",
        "#include <initializer_list>",
        "#include <utility>",
        "",
        "namespace l10n {",
        "namespace {",
        "",
        "// Replaces each {name} once, left to right, so a value is never read as a placeholder.",
        "[[maybe_unused]] QString fillTemplate(const QString& pattern,",
        "                                      std::initializer_list<std::pair<QStringView, QString>> values)",
        "{",
        "    QString out;",
        "    qsizetype i = 0;",
        "    while (i < pattern.size()) {",
        "        bool replaced = false;",
        "        if (pattern[i] == u'{') {",
        "            for (const auto& [name, value] : values) {",
        "                if (QStringView(pattern).mid(i + 1).startsWith(name) && i + 1 + name.size() < pattern.size()",
        "                    && pattern[i + 1 + name.size()] == u'}') {",
        "                    out += value;",
        "                    i += name.size() + 2;",
        "                    replaced = true;",
        "                    break;",
        "                }",
        "            }",
        "        }",
        "        if (!replaced)",
        "            out += pattern[i++];",
        "    }",
        "    return out;",
        "}",
        "",
        "}  // namespace",
        "",
        "std::optional<QString> AppL10n::byName(QStringView member) const",
        "{",
    ]
    for r in rows:
        if not r["params"]:
            out.append('    if (member == u"%s")' % r["member"])
            out.append("        return %s();" % r["member"])
    out += ["    return std::nullopt;", "}", ""]
    for loc in LOCALES:
        cls = CLASSES[loc]
        out.append("QString %s::localeName() const { return QStringLiteral(%s); }" % (cls, literal(loc)))
        for r in rows:
            if loc == "zh_HK" and r["forms"]["zh_HK"] == r["forms"]["zh"]:
                continue
            out.append("QString %s::%s(%s) const { %s }" % (cls, r["member"], signature(r), body(r, r["forms"][loc])))
        out.append("")
    out.append("std::span<const AppL10nRow> appL10nRows()")
    out.append("{")
    out.append("    static const std::array<AppL10nRow, %d> rows = {{" % len(rows))
    for r in rows:
        f = r["forms"]
        out.append("        {%s, %s, %s, %s, %s}," % (literal(r["member"]), literal(f["en"]), literal(f["ru"]),
                                                  literal(f["zh"]), literal(f["zh_HK"])))
    out += ["    }};", "    return rows;", "}", "", "}  // namespace l10n", ""]
    return "\n".join(out)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    if len(sys.argv) != 4:
        fail("usage: gen_l10n.py TABLE OUT_HEADER OUT_SOURCE")
    rows = read_rows(sys.argv[1])
    write_if_changed(sys.argv[2], header(rows))
    write_if_changed(sys.argv[3], source(rows, "base/l10n/gen/app_l10n.h"))


if __name__ == "__main__":
    main()
