#!/usr/bin/env python3
"""Generates the C++ value models and their JSON codecs from model descriptions.

Every *.toml file of the descriptions folder is one group; each group becomes one translation unit.
The format is documented in the README.md beside the descriptions. Python 3.11 standard library only.

Usage:
  model_gen.py --descriptions DIR --output DIR --namespace tarvix --include-prefix tarvix/model
               --register-function registerModels [--stamp FILE]
"""

from __future__ import annotations

import argparse
import pathlib
import re
import sys
import tomllib
from dataclasses import dataclass, field

PLAIN = {
    "string": "std::string",
    "int64": "std::int64_t",
    "number": "::tarvix::Number",
    "bool": "bool",
    "json": "::tarvix::RawJson",
    "datetime": "::tarvix::DateTime",
    "Date": "::tarvix::Date",
}

CPP_KEYWORDS = set(
    """alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t char32_t
    class compl concept const consteval constexpr constinit const_cast continue co_await co_return co_yield
    decltype default delete do double dynamic_cast else enum explicit export extern false float for friend
    goto if inline int long mutable namespace new noexcept not not_eq nullptr operator or or_eq private
    protected public register reinterpret_cast requires return short signed sizeof static static_assert
    static_cast struct switch template this thread_local throw true try typedef typeid typename union
    unsigned using virtual void volatile wchar_t while xor xor_eq""".split()
)


class DescriptionError(Exception):
    pass


@dataclass
class Type:
    kind: str  # plain, model, enum, union, list, map
    name: str = ""  # plain word or declared name
    element: "Type | None" = None
    nullable_elements: bool = False

    def word(self) -> str:
        if self.kind == "list":
            return f"list<{self.element.word()}{'?' if self.nullable_elements else ''}>"
        if self.kind == "map":
            return f"map<{self.element.word()}>"
        return self.name


@dataclass
class Field:
    key: str
    member: str
    cpp: str
    type: Type
    optional: bool
    default: object = None
    has_default: bool = False
    bit: int = -1  # presence bit tracked while decoding
    # Other wire keys the service has used for this member; read, in order, only when the key itself is
    # absent. Writing always uses the key.
    alt_keys: list[str] = field(default_factory=list)
    # A list whose elements that do not decode are left out (and logged) instead of failing the holder;
    # on an optional model or union, a value that does not decode leaves the member absent (and logged).
    skip_invalid: bool = False
    # Passed over while a timeline page is decoded for its tweet records (codec::PageDecode): for members
    # that no record reads. The member is then as if absent.
    page_skip: bool = False
    # Checked but not kept while a timeline page is decoded for its tweet records: the value must be
    # there and of its kind as in a whole decode (a tweet without it fails alike), and the member stays
    # at its default. For required texts and numbers that no record reads.
    page_check: bool = False
    # While this member is decoded in a page, the part of the page it stands for (a name): members of the
    # models below it that name that part in page_skip_in are passed over (or checked, when required).
    page_within: str = ""
    # Parts of a page (see page_within) in which this member is passed over, or only checked when it is
    # a required plain member: a model read in two places of a tweet whose records read other members
    # of it in each.
    page_skip_in: list[str] = field(default_factory=list)


@dataclass
class Model:
    name: str
    group: str
    fields: list[Field]
    builder: bool = False
    # A hand-written function run on every decoded value with the object it came from, for shapes the
    # service changed in ways keys alone cannot describe. Writing is unaffected.
    after_decode: str = ""
    # The member whose text tells copies of a model in one page apart: while a page is decoded for its
    # records, a copy equal to one decoded before shares that one's value (a list page carries each
    # author once per tweet).
    page_shared: str = ""
    # A hand-written collector (a class in the models' namespace, declared in `other_members_header`)
    # given every member no field takes, null values included, as the one member loop meets them, and
    # then the decoded value: shapes the service moved to keys of its own are read in that same loop.
    other_members: str = ""
    other_members_header: str = ""


@dataclass
class Enum:
    name: str
    group: str
    entries: list[tuple[str, str]]  # (wire, member)


@dataclass
class Union:
    name: str
    group: str
    discriminator: str
    variants: list[tuple[str, str]]  # (wire value, model name)


@dataclass
class Oneof:
    name: str
    group: str
    words: list[str]  # the alternatives as written, in the order they are tried
    alternatives: list[Type] = field(default_factory=list)


@dataclass
class Schema:
    models: dict[str, Model] = field(default_factory=dict)
    enums: dict[str, Enum] = field(default_factory=dict)
    unions: dict[str, Union] = field(default_factory=dict)
    oneofs: dict[str, Oneof] = field(default_factory=dict)
    groups: list[str] = field(default_factory=list)
    # The parts of a page named by page_within, each a bit of the decoding thread's mask.
    page_parts: dict[str, int] = field(default_factory=dict)

    def kind_of(self, name: str) -> str | None:
        if name in self.models:
            return "model"
        if name in self.enums:
            return "enum"
        if name in self.unions:
            return "union"
        if name in self.oneofs:
            return "oneof"
        return None


# ---------------------------------------------------------------------------------------------- loading


def member_name(key: str) -> str:
    """The member of a wire key: leading underscores dropped, then lower camel case."""
    stripped = key.lstrip("_")
    if not stripped:
        raise DescriptionError(f"key {key!r} has no name")
    parts = [p for p in stripped.split("_") if p]
    first = parts[0][0].lower() + parts[0][1:]
    return first + "".join(p[0].upper() + p[1:] for p in parts[1:])


def cpp_name(member: str) -> str:
    return member + "_" if member in CPP_KEYWORDS else member


def wire_sort_key(key: str) -> bytes:
    return key.encode("utf-8")


def parse_type_word(word: str) -> tuple[str, str | None, bool]:
    word = word.strip()
    m = re.fullmatch(r"(list|map)<\s*(.+?)\s*(\?)?\s*>", word)
    if m:
        return m.group(1), m.group(2), bool(m.group(3))
    return "single", word, False


def load(folder: pathlib.Path) -> Schema:
    schema = Schema()
    files = sorted(folder.glob("*.toml"))
    if not files:
        raise DescriptionError(f"no *.toml descriptions in {folder}")
    raw_fields: dict[str, list[dict]] = {}
    for path in files:
        group = path.stem
        if not re.fullmatch(r"[a-z0-9_]+", group):
            raise DescriptionError(f"{path.name}: file names are lower case with underscores")
        schema.groups.append(group)
        with path.open("rb") as f:
            try:
                data = tomllib.load(f)
            except tomllib.TOMLDecodeError as e:
                raise DescriptionError(f"{path.name}: {e}") from e
        unknown = set(data) - {"model", "enum", "union", "oneof"}
        if unknown:
            raise DescriptionError(f"{path.name}: unknown sections {sorted(unknown)}")
        for m in data.get("model", []):
            name = _name(m, path)
            raw_fields[name] = m.get("fields", [])
            unknown_settings = set(m) - {"name", "fields", "builder", "after_decode", "page_shared", "other_members"}
            if unknown_settings:
                raise DescriptionError(f"{path.name}: model {name}: unknown settings {sorted(unknown_settings)}")
            after = m.get("after_decode", "")
            if after and (not isinstance(after, str) or not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", after)):
                raise DescriptionError(f"{path.name}: model {name}: after_decode names a function")
            shared = m.get("page_shared", "")
            if not isinstance(shared, str):
                raise DescriptionError(f"{path.name}: model {name}: page_shared names a member's key")
            other = m.get("other_members", {})
            if not isinstance(other, dict) or set(other) - {"type", "header"}:
                raise DescriptionError(f"{path.name}: model {name}: other_members is a table of type and header")
            collector, header = other.get("type", ""), other.get("header", "")
            if other and (not isinstance(collector, str) or not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", collector)
                          or not isinstance(header, str) or not re.fullmatch(r"[A-Za-z0-9_./-]+\.h", header)):
                raise DescriptionError(f"{path.name}: model {name}: other_members names a class and its header")
            schema.models[name] = Model(name, group, [], bool(m.get("builder", False)), after, shared, collector,
                                        header)
        for e in data.get("enum", []):
            name = _name(e, path)
            entries = []
            for v in e.get("values", []):
                if isinstance(v, str):
                    entries.append((v, v[0].lower() + v[1:]))
                else:
                    entries.append((v["wire"], v.get("member", v["wire"][0].lower() + v["wire"][1:])))
            if not entries:
                raise DescriptionError(f"{path.name}: enum {name} has no values")
            schema.enums[name] = Enum(name, group, entries)
        for u in data.get("union", []):
            name = _name(u, path)
            variants = []
            for v in u.get("variants", []):
                variants.append((v, v) if isinstance(v, str) else (v["wire"], v["model"]))
            if "discriminator" not in u or not variants:
                raise DescriptionError(f"{path.name}: union {name} needs a discriminator and variants")
            schema.unions[name] = Union(name, group, u["discriminator"], variants)
        for u in data.get("oneof", []):
            name = _name(u, path)
            words = u.get("alternatives", [])
            if not words or not all(isinstance(w, str) for w in words):
                raise DescriptionError(f"{path.name}: oneof {name} needs a list of alternative types")
            schema.oneofs[name] = Oneof(name, group, list(words))
    for name, fields in raw_fields.items():
        schema.models[name].fields = [_field(schema, name, f) for f in fields]
        _check_model(schema.models[name])
    parts = sorted({f.page_within for m in schema.models.values() for f in m.fields if f.page_within})
    if len(parts) > 32:
        raise DescriptionError("more than 32 parts of a page named by page_within")
    schema.page_parts = {p: 1 << i for i, p in enumerate(parts)}
    for m in schema.models.values():
        for f in m.fields:
            unknown_parts = [p for p in f.page_skip_in if p not in schema.page_parts]
            if unknown_parts:
                raise DescriptionError(f"{m.name}.{f.key}: page_skip_in names parts no page_within names: {unknown_parts}")
    for o in schema.oneofs.values():
        o.alternatives = [_type(schema, w, f"oneof {o.name}") for w in o.words]
        for t in o.alternatives:
            if t.kind not in ("plain", "model"):
                raise DescriptionError(f"oneof {o.name}: alternatives are plain types or models ({t.word()})")
        if len({t.word() for t in o.alternatives}) != len(o.alternatives):
            raise DescriptionError(f"oneof {o.name}: an alternative is given twice")
    for u in schema.unions.values():
        seen = set()
        for wire, model in u.variants:
            if model not in schema.models:
                raise DescriptionError(f"union {u.name}: variant {model} is not a model")
            if model in seen:
                raise DescriptionError(f"union {u.name}: variant {model} given twice")
            seen.add(model)
    return schema


def _name(entry: dict, path: pathlib.Path) -> str:
    name = entry.get("name")
    if not name or not re.fullmatch(r"[A-Z][A-Za-z0-9]*", name):
        raise DescriptionError(f"{path.name}: every entry needs an UpperCamelCase name (got {name!r})")
    return name


def _type(schema: Schema, word: str, where: str) -> Type:
    outer, inner, nullable = parse_type_word(word)
    if outer in ("list", "map"):
        element = _type(schema, inner, where)
        if element.kind in ("list", "map"):
            raise DescriptionError(f"{where}: nested collections are not supported ({word})")
        if nullable and element.name != "json":
            raise DescriptionError(f"{where}: only list<json?> may hold nulls ({word})")
        return Type(outer, element=element, nullable_elements=nullable)
    if inner in PLAIN:
        return Type("plain", inner)
    kind = schema.kind_of(inner)
    if not kind:
        raise DescriptionError(f"{where}: unknown type {inner!r}")
    return Type(kind, inner)


def _field(schema: Schema, model: str, raw: dict) -> Field:
    where = f"{model}.{raw.get('key')}"
    unknown = set(raw) - {"key", "type", "optional", "default", "member", "alt_keys", "skip_invalid", "page_skip",
                          "page_check", "page_within", "page_skip_in"}
    if unknown:
        raise DescriptionError(f"{where}: unknown settings {sorted(unknown)}")
    if "key" not in raw or "type" not in raw:
        raise DescriptionError(f"{where}: a field needs key and type")
    t = _type(schema, raw["type"], where)
    member = raw.get("member", member_name(raw["key"]))
    cpp = member if member.endswith("_") else cpp_name(member)
    f = Field(raw["key"], member, cpp, t, bool(raw.get("optional", False)))
    if "default" in raw:
        if t.kind not in ("plain", "enum") or t.name in ("json", "datetime", "Date"):
            raise DescriptionError(f"{where}: defaults are for text, integer, number, boolean and enum fields")
        f.default = raw["default"]
        f.has_default = True
    if "alt_keys" in raw:
        alt = raw["alt_keys"]
        if not isinstance(alt, list) or not alt or not all(isinstance(k, str) and k for k in alt):
            raise DescriptionError(f"{where}: alt_keys is a list of wire keys")
        f.alt_keys = list(alt)
    if raw.get("skip_invalid", False):
        listed = t.kind == "list" and t.element.kind in ("model", "union")
        single = t.kind in ("model", "union") and f.optional
        scalar = t.kind == "plain" and t.name in ("string", "int64", "number", "bool") and f.optional
        if not (listed or single or scalar):
            raise DescriptionError(f"{where}: skip_invalid is for lists of models or unions, and optional ones "
                                   "(optional texts, numbers and booleans too)")
        f.skip_invalid = True
    if raw.get("page_skip", False):
        if f.alt_keys:
            raise DescriptionError(f"{where}: page_skip is for members without alt_keys")
        if not f.optional and (is_scalar(t) or t.kind in ("union", "oneof")):
            raise DescriptionError(f"{where}: page_skip is for optional members, lists and models")
        f.page_skip = True
    if raw.get("page_check", False):
        if f.alt_keys or f.page_skip or f.optional or f.has_default or t.kind != "plain":
            raise DescriptionError(f"{where}: page_check is for required plain members without alt_keys or default")
        f.page_check = True
    if "page_within" in raw:
        part = raw["page_within"]
        if not isinstance(part, str) or not re.fullmatch(r"[a-z_]+", part) or t.kind not in ("model", "list"):
            raise DescriptionError(f"{where}: page_within names a part of a page (lower case) on a model or list member")
        f.page_within = part
    if "page_skip_in" in raw:
        parts = raw["page_skip_in"]
        if not isinstance(parts, list) or not parts or not all(isinstance(p, str) for p in parts):
            raise DescriptionError(f"{where}: page_skip_in is a list of parts of a page")
        plain_required = not f.optional and t.kind == "plain" and not f.has_default
        if f.alt_keys or f.page_skip or f.page_check or not (plain_required or f.optional or t.kind in ("list", "model")):
            raise DescriptionError(f"{where}: page_skip_in is for members without alt_keys, page_skip or page_check "
                                   "that are optional, lists, models, or required plain members (then checked)")
        f.page_skip_in = list(parts)
    return f


def _check_model(m: Model) -> None:
    keys = [f.key for f in m.fields] + [k for f in m.fields for k in f.alt_keys]
    if len(set(keys)) != len(keys):
        raise DescriptionError(f"{m.name}: a wire key is given twice")
    if m.page_shared and not any(f.key == m.page_shared and f.type.name == "string" for f in m.fields):
        raise DescriptionError(f"{m.name}: page_shared names a text member's key")
    members = [f.member for f in m.fields]
    if len(set(members)) != len(members):
        raise DescriptionError(f"{m.name}: a member name is given twice")
    # Declaration order is the byte order of the wire keys.
    m.fields.sort(key=lambda f: wire_sort_key(f.key))
    bit = 0
    for f in m.fields:
        if tracked(f):
            f.bit = bit
            bit += 1
    if bit > 64:
        raise DescriptionError(f"{m.name}: more than 64 required members")


def is_scalar(t: Type) -> bool:
    return t.kind in ("plain", "enum")


def tracked(f: Field) -> bool:
    """Members whose absence matters after decoding: required scalars without default, required nested."""
    if f.optional:
        return False
    if is_scalar(f.type):
        return not f.has_default
    return f.type.kind in ("model", "union", "oneof")


# ------------------------------------------------------------------------------------------- analysis


def empty_failures(schema: Schema) -> dict[str, str | None]:
    """For every model, the failure text of building it with nothing set (defaults only), or None."""
    result: dict[str, str | None] = {}
    visiting: set[str] = set()

    def of(name: str) -> str | None:
        if name in result:
            return result[name]
        if name in visiting:
            raise DescriptionError(f"{name}: required nested members form a cycle")
        visiting.add(name)
        m = schema.models[name]
        null_failure = None
        nested_failure = None
        for f in m.fields:
            if f.optional:
                continue
            if is_scalar(f.type):
                if not f.has_default and null_failure is None:
                    null_failure = null_text(name, f.member)
            elif f.type.kind == "model":
                inner = of(f.type.name)
                if inner is not None and nested_failure is None:
                    nested_failure = nested_text(name, f.member, inner)
            elif f.type.kind in ("union", "oneof"):
                if nested_failure is None:
                    nested_failure = nested_text(name, f.member, null_text(f.type.name, "oneOf"))
        visiting.discard(name)
        result[name] = nested_failure if nested_failure is not None else null_failure
        return result[name]

    for name in schema.models:
        of(name)
    return result


def null_text(model: str, member: str) -> str:
    return f'Tried to construct class "{model}" with null for non-nullable field "{member}".'


def nested_text(model: str, member: str, inner: str) -> str:
    return f'Tried to build class "{model}" but nested builder for field "{member}" threw: {inner}'


def definition_order(schema: Schema) -> list[str]:
    """Models and unions ordered so that every type held by value is defined before its holder."""
    names = sorted(list(schema.models) + list(schema.unions) + list(schema.oneofs))
    deps: dict[str, set[str]] = {}
    for n in names:
        d: set[str] = set()
        if n in schema.models:
            for f in schema.models[n].fields:
                t = f.type
                if t.kind in ("union", "oneof"):
                    d.add(t.name)
                if t.kind in ("list", "map") and t.element.kind in ("model", "union", "oneof"):
                    d.add(t.element.name)
        deps[n] = d
    order: list[str] = []
    state: dict[str, int] = {}

    def visit(n: str, path: list[str]) -> None:
        if state.get(n) == 2:
            return
        if state.get(n) == 1:
            raise DescriptionError("types hold each other by value: " + " -> ".join(path + [n]))
        state[n] = 1
        for d in sorted(deps[n]):
            visit(d, path + [n])
        state[n] = 2
        order.append(n)

    for n in names:
        visit(n, [])
    return order


# ------------------------------------------------------------------------------------------ C++ types


def cstr(text: str) -> str:
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


def element_cpp(t: Type, ns: str) -> str:
    """The C++ type of a value of t held by value (list elements, required members)."""
    if t.kind == "plain":
        return PLAIN[t.name]
    if t.kind in ("enum", "union", "oneof"):
        return f"::{ns}::{t.name}"
    if t.kind == "model":
        return f"::{ns}::{t.name}"
    if t.kind == "list":
        inner = element_cpp(t.element, ns)
        if t.nullable_elements:
            inner = f"std::optional<{inner}>"
        return f"std::vector<{inner}>"
    if t.kind == "map":
        return f"::tarvix::OrderedMap<{element_cpp(t.element, ns)}>"
    raise AssertionError(t)


def decl_cpp(t: Type, ns: str) -> str:
    """The C++ type used for decoding/encoding a member value of t (models as Ref)."""
    if t.kind == "model":
        return f"::tarvix::Ref<::{ns}::{t.name}>"
    return element_cpp(t, ns)


def member_cpp(f: Field, ns: str) -> str:
    base = decl_cpp(f.type, ns)
    if f.type.kind == "model":
        return base  # Ref is null when absent
    if f.optional:
        return f"std::optional<{base}>"
    return base


def default_cpp(f: Field, ns: str) -> str:
    v = f.default
    if f.type.kind == "enum":
        return f"::{ns}::{f.type.name}::{v}"
    if isinstance(v, bool):
        return "true" if v else "false"
    if f.type.name == "number":
        return f"::tarvix::Number({v!r})"
    if isinstance(v, int):
        return f"std::int64_t{{{v}}}"
    if isinstance(v, str):
        return cstr(v)
    raise DescriptionError(f"unsupported default {v!r}")


def builder_member_cpp(schema: Schema, f: Field, ns: str) -> str:
    t = f.type
    if t.kind == "model":
        if schema.models[t.name].builder:
            return f"::tarvix::codec::Nested<::{ns}::{t.name}Builder>"
        return f"::tarvix::Ref<::{ns}::{t.name}>"
    return f"std::optional<{decl_cpp(t, ns)}>"


# ------------------------------------------------------------------------------------------ emission


class Out:
    def __init__(self) -> None:
        self.lines: list[str] = []

    def __call__(self, line: str = "") -> None:
        self.lines.append(line)

    def text(self) -> str:
        return "\n".join(self.lines) + "\n"


GENERATED_NOTE = "// Generated by tools/model_gen/model_gen.py from the model descriptions. Do not edit."


def emit_header(schema: Schema, ns: str, register_fn: str) -> str:
    o = Out()
    o(GENERATED_NOTE)
    o("#pragma once")
    o()
    o('#include "tarvix/runtime/model_support.h"')
    o()
    o("namespace tarvix {")
    o("class Serializers;")
    o("}")
    o()
    o(f"namespace {ns} {{")
    o()
    for name in sorted(schema.models):
        o(f"struct {name};")
        if schema.models[name].builder:
            o(f"struct {name}Builder;")
    for name in sorted(list(schema.unions) + list(schema.oneofs)):
        o(f"struct {name};")
    o()
    for e in sorted(schema.enums.values(), key=lambda e: e.name):
        o(f"enum class {e.name} : std::uint8_t {{ {', '.join(cpp_name(m) for _, m in e.entries)} }};")
    o()
    for name in definition_order(schema):
        if name in schema.unions:
            emit_union_struct(o, schema.unions[name], ns)
        elif name in schema.oneofs:
            emit_oneof_struct(o, schema.oneofs[name], ns)
        else:
            emit_model_struct(o, schema, schema.models[name], ns)
    for name in sorted(schema.models):
        if schema.models[name].builder:
            emit_builder_struct(o, schema, schema.models[name], ns)
    hooks = sorted((m for m in schema.models.values() if m.after_decode), key=lambda m: m.name)
    for m in hooks:
        o(f"// Hand-written: runs on every decoded {m.name} with the object it was read from.")
        o(f"void {m.after_decode}({m.name}& value, const simdjson::dom::element& json);")
    if hooks:
        o()
    o(f"// Files every model, union and enumeration of this set under its wire name.")
    o(f"void {register_fn}(::tarvix::Serializers& serializers);")
    o()
    o(f"}}  // namespace {ns}")
    o()
    o("namespace tarvix {")
    o()
    for e in sorted(schema.enums.values(), key=lambda e: e.name):
        entries = ", ".join(f"EnumEntry{{{cstr(w)}, {cstr(m)}}}" for w, m in e.entries)
        o("template <>")
        o(f"struct EnumTraits<{ns}::{e.name}> {{")
        o(f"  static constexpr std::string_view typeName = {cstr(e.name)};")
        o(f"  static constexpr std::array<EnumEntry, {len(e.entries)}> entries{{{{{entries}}}}};")
        o("};")
    o()
    failures = empty_failures(schema)
    for name in sorted(list(schema.models) + list(schema.unions) + list(schema.oneofs) + list(schema.enums)):
        o("template <>")
        o(f"struct Codec<{ns}::{name}> {{")
        o(f"  static constexpr std::string_view name = {cstr(name)};")
        o(f"  static {ns}::{name} decode(const simdjson::dom::element& json);")
        if name in schema.models:
            o(f"  // Decodes into a value made with its defaults (nested models are decoded in their shared block).")
            o(f"  static void decodeInto(const simdjson::dom::element& json, {ns}::{name}& out);")
        o(f"  static void encode(const {ns}::{name}& value, boost::json::value& out);")
        if name in schema.models and schema.models[name].page_shared:
            o(f"  // Copies in one page decoded for its records are told apart by this member (see PageDecode).")
            o(f"  static constexpr std::string_view kPageSharedKey = {cstr(schema.models[name].page_shared)};")
        if name in schema.models and failures[name] is None:
            o(f"  // The value built from nothing (the model's defaults only), made once.")
            o(f"  static const Ref<{ns}::{name}>& empty();")
        o("};")
    o()
    o("}  // namespace tarvix")
    return o.text()


def emit_model_struct(o: Out, schema: Schema, m: Model, ns: str) -> None:
    o(f"struct {m.name} {{")
    o(f"  static constexpr std::string_view kName = {cstr(m.name)};")
    o()
    for f in m.fields:
        comment = f"  // {f.key}" if f.key != f.member else ""
        init = f" = {default_cpp(f, ns)}" if f.has_default else ""
        if not f.has_default and not f.optional and f.type.kind == "plain" and f.type.name in ("int64", "bool"):
            init = "{}"
        if not f.has_default and not f.optional and f.type.kind == "enum":
            init = "{}"
        o(f"  {member_cpp(f, ns)} {f.cpp}{init};{comment}")
    o()
    o(f"  bool operator==(const {m.name}&) const = default;")
    o("  [[nodiscard]] std::uint32_t hashCode() const;")
    o("  [[nodiscard]] std::string toString() const;")
    o("  void appendText(::tarvix::codec::TextWriter& w) const;")
    if m.builder:
        o(f"  [[nodiscard]] {m.name}Builder toBuilder() const;")
    o("};")
    o()


def emit_union_struct(o: Out, u: Union, ns: str) -> None:
    variants = ", ".join(f"::tarvix::Ref<{model}>" for _, model in u.variants)
    o(f"// One of: {', '.join(model for _, model in u.variants)} (discriminator {cstr(u.discriminator)}).")
    o(f"struct {u.name} {{")
    o(f"  static constexpr std::string_view kName = {cstr(u.name)};")
    o(f"  using Variant = std::variant<{variants}>;")
    o()
    o("  Variant oneOf;")
    o()
    o("  // The held variant when it is a V, else null.")
    o("  template <class V>")
    o("  [[nodiscard]] const V* as() const {")
    o("    const auto* ref = std::get_if<::tarvix::Ref<V>>(&oneOf);")
    o("    return ref ? ref->get() : nullptr;")
    o("  }")
    emit_variant_struct_tail(o, u.name)


def emit_variant_struct_tail(o: Out, name: str) -> None:
    """The members that unions and one-ofs share after as<V>()."""
    o("  template <class V>")
    o("  [[nodiscard]] bool is() const {")
    o("    return as<V>() != nullptr;")
    o("  }")
    o(f"  bool operator==(const {name}&) const = default;")
    o("  [[nodiscard]] std::uint32_t hashCode() const;")
    o("  [[nodiscard]] std::string toString() const;")
    o("  void appendText(::tarvix::codec::TextWriter& w) const;")
    o("};")
    o()


def oneof_alternative_cpp(t: Type, ns: str) -> str:
    return f"::tarvix::Ref<::{ns}::{t.name}>" if t.kind == "model" else PLAIN[t.name]


def emit_oneof_struct(o: Out, u: Oneof, ns: str) -> None:
    alternatives = ", ".join(oneof_alternative_cpp(t, ns) for t in u.alternatives)
    o(f"// One of: {', '.join(u.words)}; whichever alone decodes the value (no discriminator).")
    o(f"struct {u.name} {{")
    o(f"  static constexpr std::string_view kName = {cstr(u.name)};")
    o(f"  using Variant = std::variant<{alternatives}>;")
    o()
    o("  Variant oneOf;")
    o()
    o("  // The held alternative when it is a V (a model, or a plain type such as std::string), else null.")
    o("  template <class V>")
    o("  [[nodiscard]] const V* as() const {")
    for i, t in enumerate(u.alternatives):
        lead = "if" if i == 0 else "} else if"
        if t.kind == "model":
            o(f"    {lead} constexpr (std::is_same_v<V, ::{ns}::{t.name}>) {{")
            o("      const auto* ref = std::get_if<::tarvix::Ref<V>>(&oneOf);")
            o("      return ref ? ref->get() : nullptr;")
        else:
            o(f"    {lead} constexpr (std::is_same_v<V, {PLAIN[t.name]}>) {{")
            o("      return std::get_if<V>(&oneOf);")
    o("    } else {")
    o('      static_assert(sizeof(V) == 0, "not an alternative of this one-of");')
    o("    }")
    o("  }")
    emit_variant_struct_tail(o, u.name)


def emit_builder_struct(o: Out, schema: Schema, m: Model, ns: str) -> None:
    o(f"// Builds a {m.name} by hand; build() fails as decoding does when a required member is missing.")
    o(f"struct {m.name}Builder {{")
    for f in m.fields:
        init = f" = {default_cpp(f, ns)}" if f.has_default else ""
        o(f"  {builder_member_cpp(schema, f, ns)} {f.cpp}{init};")
    o()
    o(f"  {m.name}Builder() = default;")
    o(f"  explicit {m.name}Builder(const {m.name}& value);")
    o(f"  [[nodiscard]] {m.name} build() const;")
    o("};")
    o()


def emit_group(schema: Schema, group: str, ns: str, include_prefix: str) -> str:
    failures = empty_failures(schema)
    o = Out()
    o(GENERATED_NOTE)
    o(f'#include "{include_prefix}/models.h"')
    o()
    o('#include "tarvix/runtime/decode.h"')
    o('#include "tarvix/runtime/encode.h"')
    o('#include "tarvix/runtime/hash.h"')
    if any(u.group == group for u in schema.oneofs.values()):
        o('#include "tarvix/runtime/one_of.h"')
    o('#include "tarvix/runtime/text.h"')
    for header in sorted({m.other_members_header for m in schema.models.values()
                          if m.group == group and m.other_members}):
        o(f'#include "{header}"')
    o()
    o("namespace tarvix {")
    o()
    o("using simdjson::dom::element;")
    o()
    for e in sorted((e for e in schema.enums.values() if e.group == group), key=lambda e: e.name):
        q = f"{ns}::{e.name}"
        o(f"{q} Codec<{q}>::decode(const element& json) {{ return codec::decodeEnum<{q}>(json); }}")
        o(f"void Codec<{q}>::encode(const {q}& value, boost::json::value& out) {{")
        o("  out = boost::json::string_view(enumWire(value));")
        o("}")
        o()
    for u in sorted((u for u in schema.unions.values() if u.group == group), key=lambda u: u.name):
        emit_union_codec(o, u, ns)
    for u in sorted((u for u in schema.oneofs.values() if u.group == group), key=lambda u: u.name):
        q = f"{ns}::{u.name}"
        o(f"{q} Codec<{q}>::decode(const element& json) {{ return {q}{{codec::decodeOneOf<{q}::Variant>(json)}}; }}")
        o(f"void Codec<{q}>::encode(const {q}& value, boost::json::value& out) {{ codec::encodeOneOf(value.oneOf, out); }}")
        o()
    for m in sorted((m for m in schema.models.values() if m.group == group), key=lambda m: m.name):
        emit_model_codec(o, schema, m, ns, failures)
    o("}  // namespace tarvix")
    o()
    o(f"namespace {ns} {{")
    o()
    for u in sorted((u for u in list(schema.unions.values()) + list(schema.oneofs.values()) if u.group == group),
                    key=lambda u: u.name):
        o(f"std::uint32_t {u.name}::hashCode() const {{")
        o("  ::tarvix::codec::Jenkins variant;")
        o("  variant.add(std::visit([](const auto& ref) { return ::tarvix::codec::hashOf(ref); }, oneOf));")
        o("  variant.add(static_cast<std::uint32_t>(oneOf.index()));")
        o("  ::tarvix::codec::Jenkins j;")
        o("  j.add(variant.finish());")
        o("  return j.finish();")
        o("}")
        o(f"std::string {u.name}::toString() const {{ return ::tarvix::codec::textOf(*this); }}")
        o(f"void {u.name}::appendText(::tarvix::codec::TextWriter& w) const {{")
        o("  w.open(kName);")
        o('  std::visit([&](const auto& ref) { w.field("oneOf", ref); }, oneOf);')
        o("  w.close();")
        o("}")
        o()
    for m in sorted((m for m in schema.models.values() if m.group == group), key=lambda m: m.name):
        emit_model_members(o, m)
        if m.builder:
            emit_builder_members(o, schema, m, ns, failures)
    o(f"}}  // namespace {ns}")
    return o.text()


def emit_union_codec(o: Out, u: Union, ns: str) -> None:
    q = f"{ns}::{u.name}"
    o(f"{q} Codec<{q}>::decode(const element& json) {{")
    o(f"  const std::string_view discriminator = codec::discriminatorOf(json, {cstr(u.discriminator)});")
    for wire, model in u.variants:
        o(f"  if (codec::isText(discriminator, {cstr(wire)})) return {q}{{codec::decodeAs<Ref<{ns}::{model}>>(json)}};")
    o("  throw codec::oneOfError(discriminator);")
    o("}")
    o(f"void Codec<{q}>::encode(const {q}& value, boost::json::value& out) {{")
    o(f"  codec::encodeVariant(value.oneOf, {cstr(u.name)}, out);")
    o("}")
    o()


def emit_model_codec(o: Out, schema: Schema, m: Model, ns: str, failures: dict) -> None:
    q = f"{ns}::{m.name}"
    o(f"{q} Codec<{q}>::decode(const element& json) {{")
    o(f"  {q} v_;")
    o("  decodeInto(json, v_);")
    o("  return v_;")
    o("}")
    o()
    o(f"void Codec<{q}>::decodeInto(const element& json, {q}& v_) {{")
    if any(f.bit >= 0 for f in m.fields):
        o("  std::uint64_t seen_ = 0;")
    # Members with alternative keys: whether the key itself came, and where each alternative was seen.
    for f in m.fields:
        if f.alt_keys:
            o(f"  bool has_{f.cpp}_ = false;")
            for i, _ in enumerate(f.alt_keys):
                o(f"  std::optional<element> alt_{f.cpp}_{i}_;")
    if m.other_members:
        o(f"  {ns}::{m.other_members} other_(json);")
        o("  codec::forEachMemberAndNull(json, [&](std::string_view key_, const element& value_) {")
        o("    if (value_.is_null()) {")
        o("      other_.member(key_, value_);")
        o("      return;")
        o("    }")
    else:
        o("  codec::forEachMember(json, [&](std::string_view key_, const element& value_) {")
    if m.fields:
        o("    switch (key_.size()) {")
        by_len: dict[int, list[tuple[str, str]]] = {}
        for f in m.fields:
            mark = f" seen_ |= 0x{1 << f.bit:x}ull;" if f.bit >= 0 else ""
            if f.alt_keys:
                mark += f" has_{f.cpp}_ = true;"
            if f.skip_invalid and f.type.kind == "list" and f.optional:
                # A value that is no list at all is as if absent (the service's "errors" as a text or
                # an object): it must not fail the reply beside it.
                stmt = (f"if (value_.is_array()) {{ v_.{f.cpp} = codec::decodeListSkipping<"
                        f"{element_cpp(f.type.element, ns)}>(value_);{mark} }} else {{ v_.{f.cpp}.reset(); }}")
            elif f.skip_invalid and f.type.kind == "list":
                stmt = f"v_.{f.cpp} = codec::decodeListSkipping<{element_cpp(f.type.element, ns)}>(value_);{mark}"
            elif f.skip_invalid and f.type.kind == "plain":
                # A value of another kind is as if absent; the member's own value tells nothing more.
                stmt = (f"try {{ v_.{f.cpp} = codec::decodeAs<{decl_cpp(f.type, ns)}>(value_); }} "
                        f"catch (const CodecError&) {{ v_.{f.cpp}.reset(); }}")
            elif f.skip_invalid:
                stmt = (f"try {{ v_.{f.cpp} = codec::decodeAs<{decl_cpp(f.type, ns)}>(value_); }} "
                        f"catch (const CodecError&) {{ codec::reportSkipped({cstr(f.type.name)}, value_); }}")
            elif f.type.kind == "plain" and f.type.name == "string":
                # Written into the member's own buffer: a page has thousands of texts, each a string
                # made and then moved into its member otherwise.
                stmt = f"codec::decodeText(value_, v_.{f.cpp});{mark}"
            else:
                stmt = f"v_.{f.cpp} = codec::decodeAs<{decl_cpp(f.type, ns)}>(value_);{mark}"
            # When a page passes the member over: always (page_skip, page_check) or in some of its parts.
            passed = "codec::decodingPage()"
            if f.page_skip_in:
                mask = 0
                for part in f.page_skip_in:
                    mask |= schema.page_parts[part]
                passed = f"codec::decodingPageWithin(0x{mask:x}u)"
            if f.page_check or (f.page_skip_in and not f.optional and f.type.kind == "plain"):
                stmt = (f"if ({passed}) {{ codec::checkAs<{decl_cpp(f.type, ns)}>(value_); }} "
                        f"else {{ v_.{f.cpp} = codec::decodeAs<{decl_cpp(f.type, ns)}>(value_); }}{mark}")
            elif f.page_skip or f.page_skip_in:
                if f.bit >= 0 and failures[f.type.name] is not None:
                    raise DescriptionError(f"{m.name}.{f.key}: page_skip on a required model that cannot be built empty")
                stmt = f"if (!{passed}) {{ {stmt} }}"
            if f.page_within:
                stmt = f"codec::PageWithin within_(0x{schema.page_parts[f.page_within]:x}u); {stmt}"
            by_len.setdefault(len(f.key.encode("utf-8")), []).append((f.key, stmt))
            for i, alt in enumerate(f.alt_keys):
                by_len.setdefault(len(alt.encode("utf-8")), []).append((alt, f"alt_{f.cpp}_{i}_ = value_;"))
        for length in sorted(by_len):
            o(f"      case {length}:")
            for key, stmt in by_len[length]:
                o(f"        if (codec::isText(key_, {cstr(key)})) {{ {stmt} return; }}")
            o("        break;")
        o("      default:")
        o("        break;")
        o("    }")
    elif not m.other_members:
        o("    (void)key_;")
        o("    (void)value_;")
    if m.other_members:
        o("    other_.member(key_, value_);")
    o("  });")
    for f in m.fields:
        if not f.alt_keys:
            continue
        mark = f" seen_ |= 0x{1 << f.bit:x}ull;" if f.bit >= 0 else ""
        for i, _ in enumerate(f.alt_keys):
            o(f"  if (!has_{f.cpp}_ && alt_{f.cpp}_{i}_) {{")
            o(f"    v_.{f.cpp} = codec::decodeAs<{decl_cpp(f.type, ns)}>(*alt_{f.cpp}_{i}_);{mark}")
            o(f"    has_{f.cpp}_ = true;")
            o("  }")
    # Nested members built from nothing fail first, in declaration order; then missing scalars.
    for f in m.fields:
        if f.bit < 0 or is_scalar(f.type):
            continue
        if f.type.kind in ("union", "oneof"):
            inner = null_text(f.type.name, "oneOf")
        else:
            inner = failures[f.type.name]
        if inner is not None:
            o(f"  if (!(seen_ & 0x{1 << f.bit:x}ull)) throw codec::nestedFieldError({cstr(m.name)}, {cstr(f.member)}, {cstr(inner)});")
    for f in m.fields:
        if f.bit >= 0 and is_scalar(f.type):
            o(f"  if (!(seen_ & 0x{1 << f.bit:x}ull)) throw codec::nullFieldError({cstr(m.name)}, {cstr(f.member)});")
    for f in m.fields:
        if f.bit >= 0 and f.type.kind == "model" and failures[f.type.name] is None:
            o(f"  if (!(seen_ & 0x{1 << f.bit:x}ull)) v_.{f.cpp} = Codec<{ns}::{f.type.name}>::empty();")
    if m.other_members:
        o("  other_.finish(v_);")
    if m.after_decode:
        o(f"  {ns}::{m.after_decode}(v_, json);")
    o("}")
    o()
    o(f"void Codec<{q}>::encode(const {q}& value, boost::json::value& out) {{")
    o("  auto& object = out.emplace_object();")
    if m.fields:
        o(f"  object.reserve({len(m.fields)});")
    for f in m.fields:
        guard, expr = written_member(f, "value.")
        o(f"  {guard}codec::put(object, {cstr(f.key)}, {expr});")
    o("}")
    o()
    if failures[m.name] is None:
        o(f"const Ref<{q}>& Codec<{q}>::empty() {{")
        o(f"  static const Ref<{q}> value = [] {{")
        o(f"    {q} v;")
        for f in m.fields:
            if not f.optional and f.type.kind == "model":
                o(f"    v.{f.cpp} = Codec<{ns}::{f.type.name}>::empty();")
        o(f"    return Ref<{q}>(std::move(v));")
        o("  }();")
        o("  return value;")
        o("}")
        o()


def written_member(f: Field, owner: str) -> tuple[str, str]:
    """The guard and expression for writing a member: optional members only when they hold a value."""
    x = f"{owner}{f.cpp}"
    if not f.optional:
        return "", x
    if f.type.kind == "model":
        return f"if ({x}) ", x  # a null Ref is an absent model
    return f"if ({x}) ", f"*{x}"


def emit_model_members(o: Out, m: Model) -> None:
    o(f"std::uint32_t {m.name}::hashCode() const {{")
    o("  ::tarvix::codec::Jenkins hash_;")
    for f in m.fields:
        o(f"  hash_.add(::tarvix::codec::hashOf(this->{f.cpp}));")
    o("  return hash_.finish();")
    o("}")
    o(f"std::string {m.name}::toString() const {{ return ::tarvix::codec::textOf(*this); }}")
    o(f"void {m.name}::appendText(::tarvix::codec::TextWriter& w_) const {{")
    o("  w_.open(kName);")
    for f in m.fields:
        guard, expr = written_member(f, "this->")
        o(f"  {guard}w_.field({cstr(f.member)}, {expr});")
    o("  w_.close();")
    o("}")
    o()


def emit_builder_members(o: Out, schema: Schema, m: Model, ns: str, failures: dict) -> None:
    b = f"{m.name}Builder"
    o(f"{b} {m.name}::toBuilder() const {{ return {b}(*this); }}")
    o()
    o(f"{b}::{b}(const {m.name}& value_) {{")
    for f in m.fields:
        t = f.type
        if t.kind == "model" and schema.models[t.name].builder:
            o(f"  if (value_.{f.cpp}) this->{f.cpp} = ::{ns}::{t.name}Builder(*value_.{f.cpp});")
        else:
            o(f"  this->{f.cpp} = value_.{f.cpp};")
    o("}")
    o()
    o(f"{m.name} {b}::build() const {{")
    o(f"  {m.name} v_;")
    o("  ::tarvix::codec::BuildFailures failures_;")
    name = cstr(m.name)
    for f in m.fields:
        t = f.type
        member = cstr(f.member)
        x = f"this->{f.cpp}"
        if t.kind == "model":
            nested_builder = schema.models[t.name].builder
            if nested_builder:
                cond = "" if not f.optional else f"if ({x}.exists()) "
                o(f"  {cond}try {{")
                o(f"    v_.{f.cpp} = ::tarvix::Ref<::{ns}::{t.name}>({x}.current().build());")
                o("  } catch (const ::tarvix::CodecError& e) {")
                o(f"    failures_.nested({name}, {member}, e.text());")
                o("  }")
            elif f.optional:
                o(f"  v_.{f.cpp} = {x};")
            elif failures[t.name] is None:
                o(f"  v_.{f.cpp} = {x} ? {x} : ::tarvix::Codec<::{ns}::{t.name}>::empty();")
            else:
                o(f"  if ({x}) v_.{f.cpp} = {x};")
                o(f"  else failures_.nested({name}, {member}, {cstr(failures[t.name])});")
        elif t.kind in ("union", "oneof") and not f.optional:
            o(f"  if ({x}) v_.{f.cpp} = *{x};")
            o(f"  else failures_.nested({name}, {member}, {cstr(null_text(t.name, 'oneOf'))});")
        elif t.kind in ("list", "map") and not f.optional:
            o(f"  if ({x}) v_.{f.cpp} = *{x};")
        elif f.optional:
            o(f"  v_.{f.cpp} = {x};")
        else:
            o(f"  if ({x}) v_.{f.cpp} = *{x};")
            o(f"  else failures_.nullField({name}, {member});")
    o("  failures_.throwIfAny();")
    o("  return v_;")
    o("}")
    o()


def emit_registry(schema: Schema, ns: str, include_prefix: str, register_fn: str) -> str:
    o = Out()
    o(GENERATED_NOTE)
    o(f'#include "{include_prefix}/models.h"')
    o()
    o('#include "tarvix/runtime/registry_support.h"')
    o()
    o(f"namespace {ns} {{")
    o()
    o(f"void {register_fn}(::tarvix::Serializers& serializers) {{")
    # Filed in code-unit order of the names.
    for name in sorted(list(schema.models) + list(schema.unions) + list(schema.oneofs) + list(schema.enums)):
        o(f"  serializers.add(::tarvix::codec::entryFor<{name}>());")
    o("}")
    o()
    o(f"}}  // namespace {ns}")
    return o.text()


# ------------------------------------------------------------------------------------------------ main


def write_if_changed(path: pathlib.Path, text: str) -> None:
    if path.exists() and path.read_text() == text:
        return
    path.parent.mkdir(parents=True, exist_ok=True)
    tmp = path.with_suffix(path.suffix + ".tmp")
    tmp.write_text(text)
    tmp.replace(path)


def generate(descriptions: pathlib.Path, output: pathlib.Path, ns: str, include_prefix: str,
             register_fn: str) -> list[pathlib.Path]:
    schema = load(descriptions)
    written = []
    header = output / "include" / include_prefix / "models.h"
    write_if_changed(header, emit_header(schema, ns, register_fn))
    written.append(header)
    for group in schema.groups:
        path = output / "src" / f"{group}.cpp"
        write_if_changed(path, emit_group(schema, group, ns, include_prefix))
        written.append(path)
    registry = output / "src" / "registry.cpp"
    write_if_changed(registry, emit_registry(schema, ns, include_prefix, register_fn))
    written.append(registry)
    return written


def main(argv: list[str]) -> int:
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--descriptions", required=True, type=pathlib.Path)
    p.add_argument("--output", required=True, type=pathlib.Path)
    p.add_argument("--namespace", default="tarvix")
    p.add_argument("--include-prefix", default="tarvix/model")
    p.add_argument("--register-function", default="registerModels")
    p.add_argument("--stamp", type=pathlib.Path)
    args = p.parse_args(argv)
    try:
        generate(args.descriptions, args.output, args.namespace, args.include_prefix, args.register_function)
    except DescriptionError as e:
        print(f"model_gen: {e}", file=sys.stderr)
        return 1
    if args.stamp:
        args.stamp.parent.mkdir(parents=True, exist_ok=True)
        args.stamp.write_text("")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
