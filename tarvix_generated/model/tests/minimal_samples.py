#!/usr/bin/env python3
"""Writes, for every type declared in the model descriptions, the smallest JSON value that must decode
as it: required members only, each with its own smallest value. One line per type: name, a tab, the
JSON text. The registry walk test decodes, writes and decodes each again.

Usage: minimal_samples.py --descriptions DIR --output FILE
"""

import argparse
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[3] / "tools" / "model_gen"))
import model_gen  # noqa: E402

PLAIN_SAMPLES = {
    "string": "",
    "int64": 0,
    "number": 0,
    "bool": False,
    "json": {},
    "datetime": "2024-02-29T10:00:00.000Z",
    "Date": "2024-02-29",
}


def sample(schema: model_gen.Schema, t: model_gen.Type):
    if t.kind == "plain":
        return PLAIN_SAMPLES[t.name]
    if t.kind == "enum":
        return schema.enums[t.name].entries[0][0]
    if t.kind == "model":
        return model_sample(schema, t.name)
    if t.kind == "union":
        union = schema.unions[t.name]
        # A variant that declares the discriminator keeps it when written, so its value reads back.
        declaring = [v for v in union.variants
                     if any(f.key == union.discriminator for f in schema.models[v[1]].fields)]
        wire, model = (declaring or union.variants)[0]
        value = model_sample(schema, model)
        value[union.discriminator] = wire
        return value
    if t.kind == "oneof":
        return sample(schema, schema.oneofs[t.name].alternatives[0])
    if t.kind == "list":
        return []
    if t.kind == "map":
        return {}
    raise AssertionError(t)


def model_sample(schema: model_gen.Schema, name: str) -> dict:
    return {f.key: sample(schema, f.type) for f in schema.models[name].fields if not f.optional and not f.has_default}


def main() -> int:
    p = argparse.ArgumentParser()
    p.add_argument("--descriptions", required=True, type=pathlib.Path)
    p.add_argument("--output", required=True, type=pathlib.Path)
    args = p.parse_args()
    schema = model_gen.load(args.descriptions)
    lines = []
    kinds = [(schema.models, "model"), (schema.enums, "enum"), (schema.unions, "union"),
             (schema.oneofs, "oneof")]
    for table, kind in kinds:
        for name in sorted(table):
            value = sample(schema, model_gen.Type(kind, name))
            lines.append(f"{name}\t{json.dumps(value, separators=(',', ':'))}")
    args.output.parent.mkdir(parents=True, exist_ok=True)
    args.output.write_text("\n".join(sorted(lines)) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
