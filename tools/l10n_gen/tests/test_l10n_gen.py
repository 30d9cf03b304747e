"""The catalogue generator: what it accepts, and that it stops on every broken catalogue."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(os.path.dirname(HERE), "l10n_gen.py")

TEMPLATE = {
    "@@locale": "en",
    "about": "About",
    "delete": "Delete",
    "whatisHappening": "What's \"happening\"?\\",
    "followersTitle": "{count} followers",
    "@followersTitle": {"placeholders": {"count": {"type": "String"}}},
    "uploadingImgIndex": "Uploading image {index}",
    "@uploadingImgIndex": {"placeholders": {"index": {"type": "int"}}},
}

GERMAN = {
    "@@locale": "de",
    "about": "Über",
    "delete": "Löschen",
    "whatisHappening": "Was gibt's Neues?",
    "followersTitle": "{count} Follower",
    "uploadingImgIndex": "Bild {index} wird hochgeladen",
}


class Generator(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.out = os.path.join(self.dir, "out")

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, locale, content, raw=None):
        path = os.path.join(self.dir, f"messages_{locale}.arb")
        with open(path, "w", encoding="utf-8") as f:
            f.write(raw if raw is not None else json.dumps(content, ensure_ascii=False))
        return path

    def run_generator(self, template=TEMPLATE, others=()):
        args = [sys.executable, GENERATOR, "--template", self.write("en", template), "--out", self.out]
        args += [self.write(locale, content) for locale, content in others]
        return subprocess.run(args, capture_output=True, text=True)

    def assertFails(self, result, *fragments):
        self.assertNotEqual(result.returncode, 0, result.stdout)
        for fragment in fragments:
            self.assertIn(fragment, result.stderr)

    def test_generates_tables_and_accessor(self):
        result = self.run_generator(others=[("de", GERMAN)])
        self.assertEqual(result.returncode, 0, result.stderr)
        names = sorted(os.listdir(self.out))
        self.assertEqual(names, ["include", "messages_all.cpp", "messages_de.cpp", "messages_en.cpp", "s_members.cpp"])
        with open(os.path.join(self.out, "messages_de.cpp"), encoding="utf-8") as f:
            german = f.read()
        self.assertIn('{"about", "\\303\\234ber", "", false}', german)  # UTF-8 as octal escapes
        self.assertIn('{"followersTitle", "", " Follower", true}', german)
        with open(os.path.join(self.out, "messages_en.cpp"), encoding="utf-8") as f:
            self.assertIn('"What\'s \\"happening\\"?\\\\"', f.read())
        with open(os.path.join(self.out, "messages_all.cpp"), encoding="utf-8") as f:
            self.assertIn('kNames{"de", "en"}', f.read())
        with open(os.path.join(self.out, "include", "murmel", "l10n", "s.h"), encoding="utf-8") as f:
            header = f.read()
        self.assertIn("std::string delete_() const;", header)  # a C++ keyword gets a trailing underscore
        self.assertIn("std::string followersTitle(std::string_view count) const;", header)
        self.assertIn("std::string uploadingImgIndex(std::int64_t index) const;", header)

    def test_broken_catalogues_stop_the_build(self):
        cases = [
            ("missing key", {k: v for k, v in GERMAN.items() if k != "delete"}, ["messages_de.arb", "missing", "delete"]),
            ("unknown key", dict(GERMAN, extra="Mehr"), ["not in the English catalogue", "extra"]),
            ("no placeholder", dict(GERMAN, followersTitle="Follower"), ["followersTitle", "wrong placeholder count"]),
            ("two placeholders", dict(GERMAN, followersTitle="{count} / {count}"), ["wrong placeholder count"]),
            ("placeholder in a constant", dict(GERMAN, about="{count}"), ["about", "wrong placeholder count"]),
            ("other placeholder name", dict(GERMAN, followersTitle="{n} Follower"), ["followersTitle"]),
            ("stray brace", dict(GERMAN, about="Über {"), ["braces"]),
            ("empty text", dict(GERMAN, about=""), ["about", "non-empty"]),
            ("text not a string", dict(GERMAN, about=3), ["about", "non-empty"]),
            ("wrong locale", dict(GERMAN, **{"@@locale": "fr"}), ["messages_fr.arb"]),
        ]
        for name, german, fragments in cases:
            with self.subTest(name):
                self.assertFails(self.run_generator(others=[("de", german)]), *fragments)

    def test_broken_templates_stop_the_build(self):
        undeclared = dict(TEMPLATE, about="About {x}")
        two = dict(TEMPLATE, **{"@followersTitle": {"placeholders": {"a": {}, "b": {}}}})
        bad_type = dict(TEMPLATE, **{"@uploadingImgIndex": {"placeholders": {"index": {"type": "double"}}}})
        orphan = dict(TEMPLATE, **{"@gone": {}})
        reserved = dict(TEMPLATE, load="Load")
        for name, template, fragment in [("undeclared placeholder", undeclared, "about"),
                                         ("two placeholders", two, "at most one placeholder"),
                                         ("placeholder type", bad_type, "double"),
                                         ("orphan metadata", orphan, "@gone"),
                                         ("reserved member", reserved, "reserved")]:
            with self.subTest(name):
                self.assertFails(self.run_generator(template=template), fragment)

    def test_duplicate_keys_and_bad_json_stop_the_build(self):
        template = self.write("en", TEMPLATE)
        duplicate = self.write("de", None, raw='{"@@locale": "de", "about": "A", "about": "B"}')
        result = subprocess.run([sys.executable, GENERATOR, "--template", template, "--out", self.out, duplicate],
                                capture_output=True, text=True)
        self.assertFails(result, "appears twice")
        broken = self.write("de", None, raw='{"@@locale": "de", ')
        result = subprocess.run([sys.executable, GENERATOR, "--template", template, "--out", self.out, broken],
                                capture_output=True, text=True)
        self.assertFails(result, "not a readable JSON catalogue")


if __name__ == "__main__":
    unittest.main()
