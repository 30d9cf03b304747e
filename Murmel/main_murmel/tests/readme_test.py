"""What the README says the program does not do holds for the tree.

The mute keyword presets: the README says they are shorter lists of the program's own and gives their
sizes, which must be the sizes of the lists in the source. The tweet search page, the custom theme editor
and the font chooser: the README says only their routes reach them, which holds while no code but the
router names them as a destination, and names the routes' paths as the router builds them. Share: the
README says it copies the address and says "copied link", which is what every share action does.

Argument: the source tree.
"""

import os
import re
import sys
import unittest

TREE = sys.argv[1] if len(sys.argv) >= 2 else os.path.join(os.path.dirname(__file__), "..", "..", "..")


def read(*parts):
    with open(os.path.join(TREE, *parts), encoding="utf-8") as f:
        return f.read()


def does_not_do():
    readme = read("README.md")
    start = readme.index("## What it does not do")
    end = readme.find("\n## ", start + 1)
    section = readme[start:] if end < 0 else readme[start:end]
    return [" ".join(item.split()) for item in re.split(r"\n- ", section)[1:]]


def item_about(*words):
    found = [item for item in does_not_do() if all(w in item for w in words)]
    return found[0] if found else None


class ReadmeTest(unittest.TestCase):
    def test_the_mute_presets_are_said_to_be_shorter_lists_of_the_programs_own_of_their_real_sizes(self):
        item = item_about("mute keyword", "preset")
        self.assertIsNotNone(item, "no word on the mute keyword presets")
        self.assertIn("program's own", item)
        self.assertNotIn("never", item)
        source = read("Murmel", "components", "filters", "src", "mute_presets.cpp")
        sizes = []
        for name in ("kSimplifiedChinese", "kTraditionalChinese", "kEnglish"):
            body = source[source.index(name + " ="):]
            body = body[: body.index(";")]
            text = "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', body))
            sizes.append(len(text.split(",")))
        said = [int(n) for n in re.findall(r"\((\d+), (\d+) and (\d+) keywords", item)[0]]
        self.assertEqual(said, sizes)
        self.assertTrue(all(n < 314 for n in sizes))

    def test_the_tweet_search_page_is_said_to_be_reached_by_its_route_only_and_it_is(self):
        item = item_about("tweet search page", "route")
        self.assertIsNotNone(item, "no word on how the tweet search page is reached")
        self.assertIn('"/a/search/tweets"', item)
        routes = read("Murmel", "core", "router", "src", "routes.cpp")
        self.assertRegex(routes, r'GoRoute\{"search",\s*"search"[\s\S]*GoRoute\{"tweets",\s*"tweet_search"')
        self.assertNamedByTheRouterOnly("tweet_search")

    def test_the_theme_editor_and_the_font_chooser_are_said_to_be_reached_by_their_routes_only_and_they_are(self):
        item = item_about("custom theme editor", "font chooser", "routes only")
        self.assertIsNotNone(item, "no word on how the custom theme editor and the font chooser are reached")
        self.assertIn('"/a/settings/theme/custom"', item)
        self.assertIn('"/a/settings/display/font"', item)
        routes = read("Murmel", "core", "router", "src", "routes.cpp")
        self.assertRegex(routes, r'GoRoute\{"theme",\s*"theme_settings"[\s\S]*GoRoute\{"custom",\s*"custom_theme"')
        self.assertRegex(routes, r'GoRoute\{"display",\s*"display_settings"[\s\S]*GoRoute\{"font",\s*"font_selection"')
        self.assertNamedByTheRouterOnly("custom_theme")
        self.assertNamedByTheRouterOnly("font_selection")

    def test_share_is_said_to_copy_the_address_and_it_does(self):
        item = item_about("share sheet", "copied link")
        self.assertIsNotNone(item, "no word on what Share does on the desktop")
        delegates = read("Murmel", "components", "tweet", "src", "tweet_delegates.cpp")
        share_link = delegates[delegates.index("void shareLink("):]
        share_link = share_link[: share_link.index("\n}\n")]
        self.assertIn("copyToClipboard(link)", share_link)
        self.assertIn('"copied link"', share_link)
        self.assertRegex(delegates, r"onShareTweet = [^;]*shareLink\(ref, url\)")
        self.assertRegex(delegates, r"onShareMedia = [^;]*shareLink\(ref, media\.bestUrl\(\)\)")
        web = read("Murmel", "components", "web_page", "src", "webview_page.cpp")
        share = web[web.index('if (action == "share")'):]
        share = share[: share.index("\n  }\n")]
        self.assertIn("set_text(url)", share)
        self.assertIn('"copied link"', share)

    # Nothing but the router names the route as a place to go.
    def assertNamedByTheRouterOnly(self, route):
        for folder, _, files in os.walk(os.path.join(TREE, "Murmel")):
            if os.sep + "tests" in folder:
                continue
            for name in files:
                if name.endswith((".cpp", ".h")) and name != "routes.cpp":
                    text = read(folder, name)
                    self.assertIsNone(re.search(r'Named\("' + route + '"', text), os.path.join(folder, name))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
