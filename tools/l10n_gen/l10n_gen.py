#!/usr/bin/env python3
"""Turns the message catalogues (ARB files) into C++ tables and the text accessor `S`.

The English catalogue is the template: its keys, in file order, are the keys of every catalogue and
the members of `S`, its texts are the English defaults, and its "@key" metadata declares the one
placeholder of a parameterised message ("String" or "int"). Every other catalogue must hold exactly
the template's keys, each with a non-empty text that uses the same placeholder exactly once (or none);
anything else stops the build with a message naming the file and the key.

Usage: l10n_gen.py --template messages_en.arb --out DIR messages_xx.arb ...
Writes DIR/messages_<locale>.cpp per catalogue, DIR/messages_all.cpp, DIR/s_members.cpp and
DIR/include/murmel/l10n/s.h.
"""

import argparse
import json
import os
import re
import sys

PLACEHOLDER = re.compile(r"\{([A-Za-z_][A-Za-z0-9_]*)\}")
IDENTIFIER = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
LOCALE = re.compile(r"^[a-z]{2,3}(_[A-Z][a-z]{3})?(_[A-Z]{2})?$")
ARGUMENT_TYPES = {"String": "std::string_view", "int": "std::int64_t"}
CPP_KEYWORDS = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
    "char", "class", "compl", "concept", "const", "consteval", "constexpr", "constinit", "const_cast",
    "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete", "do", "double",
    "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto",
    "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr",
    "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast", "requires",
    "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct", "switch",
    "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "union",
    "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
}
# Names S already uses for itself.
RESERVED_MEMBERS = {"load", "current", "delegate", "S"}


class CatalogueError(Exception):
    pass


class Message:
    def __init__(self, key, text, placeholder, argument_type):
        self.key = key
        self.placeholder = placeholder  # None for a constant message
        self.argument_type = argument_type
        if placeholder is None:
            self.before, self.after = text, ""
        else:
            self.before, self.after = text.split("{" + placeholder + "}", 1)

    @property
    def member(self):
        return self.key + "_" if self.key in CPP_KEYWORDS else self.key


def _reject_duplicates(pairs):
    seen = {}
    for key, value in pairs:
        if key in seen:
            raise CatalogueError(f"key {key!r} appears twice")
        seen[key] = value
    return seen


def read_arb(path):
    try:
        with open(path, encoding="utf-8") as f:
            data = json.load(f, object_pairs_hook=_reject_duplicates)
    except CatalogueError as e:
        raise CatalogueError(f"{path}: {e}") from None
    except (OSError, ValueError) as e:
        raise CatalogueError(f"{path}: not a readable JSON catalogue: {e}") from None
    if not isinstance(data, dict):
        raise CatalogueError(f"{path}: a catalogue is a JSON object")
    locale = data.get("@@locale")
    if not isinstance(locale, str) or not LOCALE.match(locale):
        raise CatalogueError(f"{path}: \"@@locale\" must name a locale such as \"de\" or \"zh_CN\"")
    if os.path.basename(path) != f"messages_{locale}.arb":
        raise CatalogueError(f"{path}: the file of locale {locale!r} must be named messages_{locale}.arb")
    texts = {k: v for k, v in data.items() if not k.startswith("@")}
    metadata = {k[1:]: v for k, v in data.items() if k.startswith("@") and not k.startswith("@@")}
    for key, text in texts.items():
        if not IDENTIFIER.match(key):
            raise CatalogueError(f"{path}: key {key!r} is not a valid name")
        if not isinstance(text, str) or text == "":
            raise CatalogueError(f"{path}: {key}: the text must be a non-empty string")
    return locale, texts, metadata


def placeholders_in(path, key, text):
    names = PLACEHOLDER.findall(text)
    stray = PLACEHOLDER.sub("", text)
    if "{" in stray or "}" in stray:
        raise CatalogueError(f"{path}: {key}: braces are only allowed around a placeholder name")
    return names


def read_template(path):
    locale, texts, metadata = read_arb(path)
    for key in metadata:
        if key not in texts:
            raise CatalogueError(f"{path}: metadata \"@{key}\" belongs to no message")
    messages = []
    for key, text in texts.items():
        if key in RESERVED_MEMBERS:
            raise CatalogueError(f"{path}: key {key!r} is reserved by the accessor")
        declared = (metadata.get(key) or {}).get("placeholders") or {}
        if not isinstance(declared, dict) or len(declared) > 1:
            raise CatalogueError(f"{path}: {key}: a message takes at most one placeholder")
        used = placeholders_in(path, key, text)
        if sorted(used) != sorted(declared):
            raise CatalogueError(
                f"{path}: {key}: the text uses placeholders {used}, the metadata declares {sorted(declared)}")
        if declared:
            (name, spec), = declared.items()
            argument_type = (spec or {}).get("type", "String")
            if argument_type not in ARGUMENT_TYPES:
                raise CatalogueError(f"{path}: {key}: placeholder type {argument_type!r} is not String or int")
            messages.append(Message(key, text, name, argument_type))
        else:
            messages.append(Message(key, text, None, None))
    return locale, messages


def read_catalogue(path, template):
    locale, texts, _ = read_arb(path)
    wanted = [m.key for m in template]
    missing = [k for k in wanted if k not in texts]
    if missing:
        raise CatalogueError(f"{path}: missing key(s): {', '.join(missing)}")
    unknown = [k for k in texts if k not in set(wanted)]
    if unknown:
        raise CatalogueError(f"{path}: key(s) not in the English catalogue: {', '.join(unknown)}")
    messages = []
    for m in template:
        text = texts[m.key]
        used = placeholders_in(path, m.key, text)
        expected = [] if m.placeholder is None else [m.placeholder]
        if used != expected:
            raise CatalogueError(
                f"{path}: {m.key}: wrong placeholder count: {len(used)} ({used}), the English text has "
                f"{len(expected)} ({expected})")
        messages.append(Message(m.key, text, m.placeholder, m.argument_type))
    return locale, messages


def cpp_string(text):
    out = ['"']
    for byte in text.encode("utf-8"):
        ch = chr(byte)
        if ch == '"' or ch == "\\":
            out.append("\\" + ch)
        elif 0x20 <= byte < 0x7F:
            out.append(ch)
        else:
            out.append("\\%03o" % byte)  # octal escapes never swallow the next character
    out.append('"')
    return "".join(out)


def identifier_of(locale):
    return "messages_" + locale


HEADER = "// Generated by tools/l10n_gen from {source}. Do not edit.\n"


def catalogue_unit(locale, messages, source):
    rows = "\n".join(
        f"    {{{cpp_string(m.key)}, {cpp_string(m.before)}, {cpp_string(m.after)}, "
        f"{'true' if m.placeholder else 'false'}}}," for m in messages)
    return (HEADER.format(source=source) + "\n#include \"murmel/l10n/message_lookup.h\"\n\n"
            "namespace murmel::l10n::generated {\nnamespace {\n\n"
            f"constexpr MessageEntry kEntries[] = {{\n{rows}\n}};\n\n"
            "}  // namespace\n\n"
            f"const MessageLookup& {identifier_of(locale)}() {{\n"
            f"  static const MessageLookup instance({cpp_string(locale)}, kEntries);\n"
            "  return instance;\n}\n\n}  // namespace murmel::l10n::generated\n")


def all_unit(locales):
    declarations = "\n".join(f"const MessageLookup& {identifier_of(l)}();" for l in locales)
    names = ", ".join(cpp_string(l) for l in locales)
    branches = "\n".join(
        f"    if (name == {cpp_string(l)}) return &generated::{identifier_of(l)}();" for l in locales)
    return (HEADER.format(source="the catalogue list") +
            "\n#include <array>\n#include <string>\n\n#include \"murmel/l10n/catalogues.h\"\n"
            "#include \"murmel/l10n/message_lookup.h\"\n\n"
            f"namespace murmel::l10n {{\nnamespace generated {{\n{declarations}\n}}  // namespace generated\n\n"
            "namespace {\n\n"
            "class GeneratedCatalogues final : public CatalogueSource {\n public:\n"
            "  std::span<const std::string> names() const override { return kNames; }\n"
            "  const MessageLookup* find(std::string_view name) const override {\n"
            f"{branches}\n    return nullptr;\n  }}\n\n private:\n"
            f"  const std::array<std::string, {len(locales)}> kNames{{{names}}};\n}};\n\n"
            "}  // namespace\n\n"
            "const CatalogueSource& generatedCatalogues() {\n"
            "  static const GeneratedCatalogues catalogues;\n  return catalogues;\n}\n\n"
            "}  // namespace murmel::l10n\n")


def comment_text(m):
    text = m.before + ("{" + m.placeholder + "}" + m.after if m.placeholder else "")
    return text.replace("\n", " ")


def accessor_header(messages, source):
    members = []
    for m in messages:
        members.append(f"  // {comment_text(m)}")
        if m.placeholder:
            members.append(
                f"  [[nodiscard]] std::string {m.member}({ARGUMENT_TYPES[m.argument_type]} {m.placeholder}) const;")
        else:
            members.append(f"  [[nodiscard]] std::string {m.member}() const;")
    body = "\n".join(members)
    return (HEADER.format(source=source) +
            "#pragma once\n\n#include <cstdint>\n#include <string>\n#include <string_view>\n\n"
            "#include \"murmel/l10n/app_localization_delegate.h\"\n#include \"murmel/l10n/locale.h\"\n\n"
            "namespace murmel {\n\n"
            "// Every user-visible text, one member per message key, in the language of the last load() and\n"
            "// in English where no catalogue answers. Members read the process-wide catalogue state, so any\n"
            "// instance gives the same texts.\n"
            "class S {\n public:\n"
            "  // Loads the catalogue for the locale, makes its name the default locale of date and number\n"
            "  // formatting, and returns the new current accessor. Completes at once.\n"
            "  static S& load(const l10n::Locale& locale);\n"
            "  // The accessor of the last load(); using it before any load() is a programming error.\n"
            "  [[nodiscard]] static S& current();\n"
            "  [[nodiscard]] static const l10n::AppLocalizationDelegate& delegate();\n\n"
            f"{body}\n}};\n\n}}  // namespace murmel\n")


def accessor_unit(messages, source):
    out = [HEADER.format(source=source), "#include \"murmel/l10n/s.h\"\n",
           "#include \"murmel/l10n/localizations.h\"\n", "namespace murmel {\n"]
    for m in messages:
        if m.placeholder is None:
            out.append(f"std::string S::{m.member}() const {{ return l10n::message({cpp_string(m.before)}, "
                       f"{cpp_string(m.key)}); }}\n")
        elif m.argument_type == "int":
            out.append(
                f"std::string S::{m.member}(std::int64_t {m.placeholder}) const {{\n"
                f"  const std::string argument = std::to_string({m.placeholder});\n"
                f"  return l10n::message(l10n::join({cpp_string(m.before)}, argument, {cpp_string(m.after)}), "
                f"{cpp_string(m.key)}, argument);\n}}\n")
        else:
            out.append(
                f"std::string S::{m.member}(std::string_view {m.placeholder}) const {{\n"
                f"  return l10n::message(l10n::join({cpp_string(m.before)}, {m.placeholder}, "
                f"{cpp_string(m.after)}), {cpp_string(m.key)}, {m.placeholder});\n}}\n")
    out.append("}  // namespace murmel\n")
    return "\n".join(out)


def write_if_changed(path, content):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == content:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(content)


def generate(template_path, catalogue_paths, out_dir):
    template_locale, template = read_template(template_path)
    catalogues = {template_locale: (template, os.path.basename(template_path))}
    for path in catalogue_paths:
        if os.path.abspath(path) == os.path.abspath(template_path):
            continue
        locale, messages = read_catalogue(path, template)
        if locale in catalogues:
            raise CatalogueError(f"{path}: a second catalogue for {locale!r}")
        catalogues[locale] = (messages, os.path.basename(path))
    locales = sorted(catalogues)  # code-unit order, the order names are compared in
    for locale in locales:
        messages, source = catalogues[locale]
        write_if_changed(os.path.join(out_dir, identifier_of(locale) + ".cpp"), catalogue_unit(locale, messages, source))
    write_if_changed(os.path.join(out_dir, "messages_all.cpp"), all_unit(locales))
    source = os.path.basename(template_path)
    write_if_changed(os.path.join(out_dir, "include", "murmel", "l10n", "s.h"), accessor_header(template, source))
    write_if_changed(os.path.join(out_dir, "s_members.cpp"), accessor_unit(template, source))
    return locales


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--template", required=True, help="the English catalogue")
    parser.add_argument("--out", required=True, help="folder for the generated sources")
    parser.add_argument("catalogues", nargs="*", help="the other catalogues")
    args = parser.parse_args(argv)
    try:
        generate(args.template, args.catalogues, args.out)
    except CatalogueError as e:
        print(f"l10n_gen: error: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
