"""Tests of [[oneof]] entries: a one-of of alternative types without a discriminator."""

import pathlib
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import model_gen  # noqa: E402
from test_model_gen import load  # noqa: E402


class OneofTest(unittest.TestCase):
    def test_alternatives_keep_their_order_and_may_be_plain_types_or_models(self):
        schema = load("""
            [[oneof]]
            name = "Reply"
            alternatives = ["string", "Status"]
            [[model]]
            name = "Status"
            fields = [{ key = "state", type = "string", optional = true }]
            [[model]]
            name = "Holder"
            fields = [{ key = "reply", type = "Reply" }]
        """)
        self.assertEqual([t.word() for t in schema.oneofs["Reply"].alternatives], ["string", "Status"])
        # A required one-of member fails when absent, as a union does.
        self.assertEqual(model_gen.empty_failures(schema)["Holder"],
                         model_gen.nested_text("Holder", "reply", model_gen.null_text("Reply", "oneOf")))
        header = model_gen.emit_header(schema, "ns", "registerAll")
        self.assertIn("using Variant = std::variant<std::string, ::tarvix::Ref<::ns::Status>>;", header)

    def test_bad_alternatives_are_refused(self):
        for alternatives in ('[]', '["list<string>"]', '["string", "string"]', '["Nothing"]'):
            with self.subTest(alternatives=alternatives), self.assertRaises(model_gen.DescriptionError):
                load(f"""
                    [[oneof]]
                    name = "Reply"
                    alternatives = {alternatives}
                """)


if __name__ == "__main__":
    unittest.main()
