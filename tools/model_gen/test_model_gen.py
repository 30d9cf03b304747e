"""Tests of the model generator's reading of descriptions (run by ctest with the label "models")."""

import pathlib
import sys
import tempfile
import textwrap
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import model_gen  # noqa: E402


def load(text: str) -> model_gen.Schema:
    with tempfile.TemporaryDirectory() as d:
        (pathlib.Path(d) / "group.toml").write_text(textwrap.dedent(text))
        return model_gen.load(pathlib.Path(d))


class NamingTest(unittest.TestCase):
    def test_member_names_are_lower_camel_case_keys(self):
        cases = {
            "entry_id_to_replace": "entryIdToReplace",
            "__typename": "typename",
            "SocialContext": "socialContext",
            "mediaStats": "mediaStats",
            "timeline_v2": "timelineV2",
            "Session": "session",
        }
        for key, member in cases.items():
            self.assertEqual(model_gen.member_name(key), member, key)

    def test_keywords_get_a_trailing_underscore_in_code_only(self):
        schema = load("""
            [[model]]
            name = "M"
            fields = [{ key = "protected", type = "bool" }, { key = "source", member = "source_", type = "string" }]
        """)
        fields = {f.key: f for f in schema.models["M"].fields}
        self.assertEqual((fields["protected"].member, fields["protected"].cpp), ("protected", "protected_"))
        self.assertEqual((fields["source"].member, fields["source"].cpp), ("source_", "source_"))


class OrderAndFailuresTest(unittest.TestCase):
    def test_fields_are_declared_in_byte_order_of_their_keys(self):
        schema = load("""
            [[model]]
            name = "M"
            fields = [{ key = "b", type = "string" }, { key = "_x", type = "string" },
                      { key = "Z", type = "string" }, { key = "a", type = "string" }]
        """)
        self.assertEqual([f.key for f in schema.models["M"].fields], ["Z", "_x", "a", "b"])

    def test_empty_build_failures_put_nested_members_before_missing_scalars(self):
        schema = load("""
            [[model]]
            name = "Outer"
            fields = [{ key = "a", type = "string" }, { key = "b", type = "Inner" }, { key = "c", type = "Free" }]
            [[model]]
            name = "Inner"
            fields = [{ key = "id", type = "string" }, { key = "flag", type = "bool", default = false }]
            [[model]]
            name = "Free"
            fields = [{ key = "x", type = "string", optional = true }]
        """)
        failures = model_gen.empty_failures(schema)
        self.assertIsNone(failures["Free"])
        self.assertEqual(failures["Inner"], 'Tried to construct class "Inner" with null for non-nullable field "id".')
        self.assertEqual(
            failures["Outer"],
            'Tried to build class "Outer" but nested builder for field "b" threw: '
            'Tried to construct class "Inner" with null for non-nullable field "id".')


class ValidationTest(unittest.TestCase):
    def assertRejected(self, text: str, fragment: str):
        with self.assertRaises(model_gen.DescriptionError) as caught:
            load(text)
        self.assertIn(fragment, str(caught.exception))

    def test_mistakes_in_descriptions_are_reported(self):
        self.assertRejected("""
            [[model]]
            name = "M"
            fields = [{ key = "a", type = "Nowhere" }]
        """, "unknown type")
        self.assertRejected("""
            [[model]]
            name = "M"
            fields = [{ key = "a", type = "string" }, { key = "a", type = "int64" }]
        """, "given twice")
        self.assertRejected("""
            [[model]]
            name = "M"
            fields = [{ key = "a", type = "list<string?>" }]
        """, "only list<json?>")
        self.assertRejected("""
            [[union]]
            name = "U"
            discriminator = "type"
            variants = ["Missing"]
        """, "is not a model")
        self.assertRejected("""
            [[model]]
            name = "M"
            fields = [{ key = "a", type = "string", required = true }]
        """, "unknown settings")

    def test_alternative_keys_are_read_and_checked(self):
        schema = load("""
            [[model]]
            name = "M"
            fields = [{ key = "timeline_v2", type = "string", alt_keys = ["timeline", "tl"] }]
        """)
        self.assertEqual(schema.models["M"].fields[0].alt_keys, ["timeline", "tl"])
        self.assertRejected("""
            [[model]]
            name = "M"
            fields = [{ key = "a", type = "string", alt_keys = ["b"] }, { key = "b", type = "string" }]
        """, "given twice")
        for bad in ('"b"', "[]", '[""]', "[1]"):
            self.assertRejected(f"""
                [[model]]
                name = "M"
                fields = [{{ key = "a", type = "string", alt_keys = {bad} }}]
            """, "alt_keys")

    def test_other_members_reach_a_collector_in_the_decoders_one_loop(self):
        schema = load("""
            [[model]]
            name = "M"
            other_members = { type = "Places", header = "x/places.h" }
            after_decode = "foldM"
            fields = [{ key = "a", type = "string" }, { key = "b", type = "int64", optional = true }]
        """)
        group = model_gen.emit_group(schema, "group", "tarvix", "tarvix/model")
        self.assertIn('#include "x/places.h"', group)
        into = group[group.index("Codec<tarvix::M>::decodeInto"):]
        into = into[:into.index("\n}\n")]
        # One loop over the members: nulls and members no field takes go to the collector, nulls before
        # any field sees them; the collector finishes after the fields' checks and before after_decode.
        self.assertEqual(into.count("forEach"), 1)
        self.assertIn("tarvix::Places other_(json);", into)
        loop = into[into.index("forEachMemberAndNull"):into.index("});")]
        self.assertLess(loop.index("if (value_.is_null()) {\n      other_.member(key_, value_);\n      return;"),
                        loop.index("switch"))
        self.assertTrue(loop.rstrip().endswith("other_.member(key_, value_);"), loop)
        self.assertLess(into.index("nullFieldError"), into.index("other_.finish(v_);"))
        self.assertLess(into.index("other_.finish(v_);"), into.index("tarvix::foldM(v_, json);"))
        # Models without a collector keep the loop that leaves nulls out.
        plain = load("""
            [[model]]
            name = "M"
            fields = [{ key = "a", type = "string" }]
        """)
        self.assertNotIn("other_", model_gen.emit_group(plain, "group", "tarvix", "tarvix/model"))
        for bad in ('"Places"', '{ type = "Places" }', '{ type = "a b", header = "x.h" }',
                    '{ type = "Places", header = "x.cpp" }', '{ type = "Places", header = "x.h", more = 1 }',
                    '{ type = "Places", header = "\\"x.h" }'):
            self.assertRejected(f"""
                [[model]]
                name = "M"
                other_members = {bad}
                fields = []
            """, "other_members")

    def test_an_after_decode_hook_is_declared_and_called_by_the_decoder(self):
        schema = load("""
            [[model]]
            name = "M"
            after_decode = "foldM"
            fields = [{ key = "a", type = "string" }]
        """)
        self.assertIn("void foldM(M& value, const simdjson::dom::element& json);",
                      model_gen.emit_header(schema, "tarvix", "registerModels"))
        group = model_gen.emit_group(schema, "group", "tarvix", "tarvix/model")
        # The hook runs last in decodeInto, which decode and the decoding of nested models both use.
        self.assertIn("decodeInto(json, v_);\n  return v_;", group[group.index("Codec<tarvix::M>::decode"):])
        into = group[group.index("Codec<tarvix::M>::decodeInto"):]
        self.assertLess(into.index("nullFieldError"), into.index("tarvix::foldM(v_, json);"))
        self.assertLess(into.index("tarvix::foldM(v_, json);"), into.index("\n}"))
        for bad in ('"not a name"', "1", '"a-b"'):
            self.assertRejected(f"""
                [[model]]
                name = "M"
                after_decode = {bad}
                fields = []
            """, "after_decode")
        self.assertRejected("""
            [[model]]
            name = "M"
            after_parse = "x"
            fields = []
        """, "unknown settings")

    def test_lists_that_skip_invalid_elements_decode_element_by_element(self):
        schema = load("""
            [[model]]
            name = "Page"
            fields = [{ key = "entries", type = "list<Entry>", skip_invalid = true }]
            [[model]]
            name = "Entry"
            fields = [{ key = "id", type = "string" }]
        """)
        group = model_gen.emit_group(schema, "group", "tarvix", "tarvix/model")
        self.assertIn("codec::decodeListSkipping<::tarvix::Entry>(value_)", group)
        optional = load("""
            [[model]]
            name = "Holder"
            fields = [{ key = "entry", type = "Entry", optional = true, skip_invalid = true }]
            [[model]]
            name = "Entry"
            fields = [{ key = "id", type = "string" }]
        """)
        group = model_gen.emit_group(optional, "group", "tarvix", "tarvix/model")
        self.assertIn('catch (const CodecError&) { codec::reportSkipped("Entry", value_); }', group)
        optional_list = load("""
            [[model]]
            name = "Reply"
            fields = [{ key = "errors", type = "list<Entry>", optional = true, skip_invalid = true }]
            [[model]]
            name = "Entry"
            fields = [{ key = "id", type = "string" }]
        """)
        group = model_gen.emit_group(optional_list, "group", "tarvix", "tarvix/model")
        self.assertIn("if (value_.is_array()) { v_.errors = codec::decodeListSkipping<::tarvix::Entry>(value_); } "
                      "else { v_.errors.reset(); }", group)
        lenient = load("""
            [[model]]
            name = "Error"
            fields = [{ key = "code", type = "int64", optional = true, skip_invalid = true },
                      { key = "message", type = "string", optional = true, skip_invalid = true }]
        """)
        group = model_gen.emit_group(lenient, "group", "tarvix", "tarvix/model")
        self.assertIn("v_.code = codec::decodeAs<std::int64_t>(value_); } catch (const CodecError&) { v_.code.reset(); }", group)
        self.assertIn("catch (const CodecError&) { v_.message.reset(); }", group)
        for bad in ('"string"', '"list<string>"', '"Entry"'):
            self.assertRejected(f"""
                [[model]]
                name = "M"
                fields = [{{ key = "a", type = {bad}, skip_invalid = true }}]
                [[model]]
                name = "Entry"
                fields = []
            """, "skip_invalid")

    def test_members_passed_over_for_page_records_are_decoded_only_outside_a_page_decode(self):
        schema = load("""
            [[model]]
            name = "Tweet"
            fields = [{ key = "card", type = "Card", optional = true, page_skip = true },
                      { key = "views", type = "Views", page_skip = true },
                      { key = "range", type = "list<int64>", page_skip = true },
                      { key = "id", type = "string" }]
            [[model]]
            name = "Card"
            fields = [{ key = "url", type = "string" }]
            [[model]]
            name = "Views"
            fields = [{ key = "count", type = "string", optional = true }]
        """)
        group = model_gen.emit_group(schema, "group", "tarvix", "tarvix/model")
        into = group[group.index("Codec<tarvix::Tweet>::decodeInto"):]
        into = into[:into.index("\n}")]
        for member in ("card", "views", "range"):
            line = next(l for l in into.splitlines() if f'"{member}"' in l)
            self.assertIn("if (!codec::decodingPage()) {", line, member)
        id_line = next(l for l in into.splitlines() if '"id"' in l)
        self.assertNotIn("decodingPage", id_line)
        # A required model passed over is built from nothing, as when it is absent.
        self.assertIn("v_.views = Codec<tarvix::Views>::empty();", into)
        for bad in ('{ key = "a", type = "string", page_skip = true }',
                    '{ key = "a", type = "string", optional = true, alt_keys = ["b"], page_skip = true }'):
            self.assertRejected(f"""
                [[model]]
                name = "M"
                fields = [{bad}]
            """, "page_skip")
        # A required model that cannot be built from nothing cannot be passed over.
        needs = load("""
            [[model]]
            name = "M"
            fields = [{ key = "card", type = "Card", page_skip = true }]
            [[model]]
            name = "Card"
            fields = [{ key = "url", type = "string" }]
        """)
        with self.assertRaises(model_gen.DescriptionError) as caught:
            model_gen.emit_group(needs, "group", "tarvix", "tarvix/model")
        self.assertIn("page_skip", str(caught.exception))

    def test_a_model_shared_in_a_page_names_its_text_key_member(self):
        schema = load("""
            [[model]]
            name = "User"
            page_shared = "rest_id"
            fields = [{ key = "rest_id", type = "string" }, { key = "name", type = "string" }]
        """)
        header = model_gen.emit_header(schema, "tarvix", "registerModels")
        codec = header[header.index("struct Codec<tarvix::User>"):]
        self.assertIn('static constexpr std::string_view kPageSharedKey = "rest_id";', codec[:codec.index("};")])
        self.assertNotIn("kPageSharedKey", header[:header.index("struct Codec<tarvix::User>")])
        for bad in ('"id"', '"count"'):
            self.assertRejected(f"""
                [[model]]
                name = "User"
                page_shared = {bad}
                fields = [{{ key = "rest_id", type = "string" }}, {{ key = "count", type = "int64" }}]
            """, "page_shared")

    def test_members_checked_for_page_records_are_kept_only_outside_a_page_decode(self):
        schema = load("""
            [[model]]
            name = "Media"
            fields = [{ key = "id_str", type = "string", page_check = true },
                      { key = "url", type = "string" }]
        """)
        group = model_gen.emit_group(schema, "group", "tarvix", "tarvix/model")
        into = group[group.index("Codec<tarvix::Media>::decodeInto"):]
        into = into[:into.index("\n}")]
        line = next(l for l in into.splitlines() if '"id_str"' in l)
        # Checked either way and counted as present: a page lacking it fails as a whole decode does.
        self.assertIn("if (codec::decodingPage()) { codec::checkAs<std::string>(value_); }", line)
        self.assertIn("else { v_.idStr = codec::decodeAs<std::string>(value_); } seen_ |=", line)
        self.assertIn('throw codec::nullFieldError("Media", "idStr")', into)
        for bad in ('{ key = "a", type = "string", optional = true, page_check = true }',
                    '{ key = "a", type = "string", default = "x", page_check = true }',
                    '{ key = "a", type = "string", alt_keys = ["b"], page_check = true }',
                    '{ key = "a", type = "list<string>", page_check = true }'):
            self.assertRejected(f"""
                [[model]]
                name = "M"
                fields = [{bad}]
            """, "page_check")

    def test_members_passed_over_in_a_part_of_a_page_name_a_part_some_member_opens(self):
        schema = load("""
            [[model]]
            name = "Tweet"
            fields = [{ key = "marked", type = "list<Media>", page_within = "marked" },
                      { key = "attached", type = "Media", page_within = "attached" }]
            [[model]]
            name = "Media"
            fields = [{ key = "url", type = "string", page_skip_in = ["attached"] },
                      { key = "video", type = "Media", optional = true, page_skip_in = ["marked", "attached"] }]
        """)
        self.assertEqual(schema.page_parts, {"attached": 1, "marked": 2})
        group = model_gen.emit_group(schema, "group", "tarvix", "tarvix/model")
        tweet = group[group.index("Codec<tarvix::Tweet>::decodeInto"):]
        tweet = tweet[:tweet.index("\n}")]
        self.assertIn("codec::PageWithin within_(0x2u); v_.marked =", tweet)
        media = group[group.index("Codec<tarvix::Media>::decodeInto"):]
        media = media[:media.index("\n}")]
        url = next(l for l in media.splitlines() if '"url"' in l)
        self.assertIn("if (codec::decodingPageWithin(0x1u)) { codec::checkAs<std::string>(value_); }", url)
        video = next(l for l in media.splitlines() if '"video"' in l)
        self.assertIn("if (!codec::decodingPageWithin(0x3u)) {", video)
        self.assertRejected("""
            [[model]]
            name = "M"
            fields = [{ key = "a", type = "string", optional = true, page_skip_in = ["nowhere"] }]
        """, "page_skip_in")
        self.assertRejected("""
            [[model]]
            name = "M"
            fields = [{ key = "a", type = "string", page_within = "part" }]
        """, "page_within")

    def test_required_members_that_hold_each_other_are_a_cycle(self):
        schema = load("""
            [[model]]
            name = "A"
            fields = [{ key = "b", type = "B" }]
            [[model]]
            name = "B"
            fields = [{ key = "a", type = "A" }]
        """)
        with self.assertRaises(model_gen.DescriptionError):
            model_gen.empty_failures(schema)


class DescriptionsTest(unittest.TestCase):
    def test_the_service_model_descriptions_load(self):
        folder = pathlib.Path(__file__).resolve().parents[2] / "tarvix_generated" / "model" / "descriptions"
        schema = model_gen.load(folder)
        self.assertIn("Tweet", schema.models)
        self.assertEqual(schema.unions["TweetUnion"].discriminator, "__typename")
        model_gen.definition_order(schema)
        model_gen.empty_failures(schema)


if __name__ == "__main__":
    unittest.main()
