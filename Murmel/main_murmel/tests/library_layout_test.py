"""The shared objects the client loads at start: few, lean, and one copy of the runtime.

Reads the built files (readelf and nm from binutils): the launcher and lib/libapp_library.so need no
library of ours but lib/libmurmel_runtime.so; the application library exports only its entry point; the
runtime exports only our own namespaces; and neither the launcher nor the application library holds a
second copy of anything the runtime defines (its logger tree, crash hook, worker pool, plug-in registry).

Arguments: the launcher, the application library and the runtime library.
"""

import os
import re
import subprocess
import sys
import unittest

LAUNCHER, APP_LIBRARY, RUNTIME = sys.argv[1:4] if len(sys.argv) >= 4 else ("", "", "")
OUR_LIBRARIES = os.path.dirname(RUNTIME)
# Symbols every shared object defines for the loader and the C runtime, not code of ours.
LINKER_SYMBOLS = {"_init", "_fini", "_edata", "_end", "__bss_start"}
# Mangled names in our namespaces: functions, data, vtables, type information, thunks, guards.
# Libraries the plug-ins open on first use (each through a backend library of ours), never at start.
HEAVY = re.compile(r"^lib(vlc|vlccore|mpv|webkit2gtk|javascriptcoregtk|murmel_vlc|murmel_mpv|murmel_webkit)[.-]")
OUR_NAMESPACES = re.compile(r"^_Z(N[KRO]*|T[VISTC]N|Th[n0-9]+_N|Tv[n0-9_]+_N|GVZ?N)(6murmel|6engine|7plugins)")


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def needed(path):
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", run("readelf", "-d", path))


def ours(names):
    built = set(os.listdir(OUR_LIBRARIES))
    return sorted(name for name in names if name in built)


def symbols(path, *options):
    """(type, name) of every defined symbol nm lists with the options."""
    found = []
    for line in run("nm", "--defined-only", *options, path).splitlines():
        parts = line.split()
        if len(parts) >= 3:
            found.append((parts[1], parts[2]))
    return found


def exports(path):
    """Names of the symbols `path` exports: global ones of its dynamic table. (The gold linker also lists
    some local ones there, such as hidden thread-local variables; they cannot be bound from outside.)"""
    return {name for kind, name in symbols(path, "-D") if kind.isupper()}


class LibraryLayoutTest(unittest.TestCase):
    def test_the_launcher_and_the_application_library_need_only_the_runtime_of_ours(self):
        for path in (LAUNCHER, APP_LIBRARY):
            with self.subTest(path=os.path.basename(path)):
                self.assertEqual(ours(needed(path)), ["libmurmel_runtime.so"])
        self.assertEqual(ours(needed(RUNTIME)), [])

    def test_the_launcher_searches_only_the_lib_folder_beside_itself(self):
        paths = re.findall(r"\((?:RUNPATH|RPATH)\)\s+Library r(?:un)?path: \[([^\]]*)\]", run("readelf", "-d", LAUNCHER))
        self.assertEqual(paths, ["$ORIGIN/lib"])

    def test_nothing_the_start_loads_needs_a_media_or_web_engine(self):
        for path in (LAUNCHER, APP_LIBRARY, RUNTIME):
            with self.subTest(path=os.path.basename(path)):
                loaded = re.findall(r"^\s*(\S+)", run("ldd", path), re.MULTILINE)
                self.assertEqual(sorted(name for name in loaded if HEAVY.match(name)), [])

    def test_each_backend_library_exports_only_its_factory(self):
        backends = sorted(name for name in os.listdir(OUR_LIBRARIES) if HEAVY.match(name))
        factories = {
            "libmurmel_mpv.so": {"murmel_mpv_backend", "murmel_mpv_video_backend"},
            "libmurmel_vlc.so": {"murmel_vlc_backend"},
            "libmurmel_webkit.so": {"murmel_webkit_backend"},
        }
        self.assertEqual(backends, sorted(factories))
        for name in backends:
            with self.subTest(library=name):
                exported = exports(os.path.join(OUR_LIBRARIES, name))
                self.assertEqual(exported - LINKER_SYMBOLS, factories[name])

    def test_the_application_library_exports_only_its_entry_point(self):
        exported = exports(APP_LIBRARY) - LINKER_SYMBOLS
        self.assertEqual(exported, {"murmel_app_entry"})

    def test_the_runtime_exports_only_our_namespaces(self):
        exported = exports(RUNTIME) - LINKER_SYMBOLS
        foreign = sorted(name for name in exported if not OUR_NAMESPACES.match(name))
        self.assertEqual(foreign, [])
        # The registries themselves are among the exports.
        for needle in ("_ZN6murmel3log6Logger3get", "_ZN6engine14PluginRegistry", "_ZN6murmel5async10WorkerPool6shared"):
            self.assertTrue(any(name.startswith(needle) for name in exported), needle)

    def test_no_second_copy_of_what_the_runtime_defines(self):
        # Strong definitions of the runtime (not inline functions or template instances, which every
        # user may compile for itself) must not be defined again in a program or library that uses it.
        strong = {name for kind, name in symbols(RUNTIME, "-D") if kind in "TDBR"}
        self.assertGreater(len(strong), 50)
        for path in (LAUNCHER, APP_LIBRARY):
            with self.subTest(path=os.path.basename(path)):
                copies = sorted(strong & {name for kind, name in symbols(path)})
                self.assertEqual(copies, [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
