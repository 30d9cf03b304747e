"""The check for temporaries GCC 12 destroys twice in a co_await's statement, on small sources."""
import contextlib
import importlib.machinery
import importlib.util
import io
import os
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "..", "scripts", "check-coroutine-temporaries")


def load_check():
    loader = importlib.machinery.SourceFileLoader("check_coroutine_temporaries", SCRIPT)
    spec = importlib.util.spec_from_loader(loader.name, loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


CHECK = load_check()

# Shared by the samples: an aggregate that owns a string, one that holds it, one that owns nothing, a
# struct with a constructor, and a function that defaults the owning aggregate.
HEADER = """
struct Args { std::string name; int count = 0; };
struct Outer { Args args; };
struct Plain { int n; double d; };
struct Built { Built(std::string s); std::string s; };
Task<int> fetch(std::string url, Args args = {});
#define AWAIT(x) (co_await (x))
#define AWAIT_TWICE(x) AWAIT(AWAIT(x))
"""


class CheckTest(unittest.TestCase):
    def run_check(self, body, others=None):
        """The lines the check reports for a .cpp holding `body` inside a coroutine, beside the header and
        `others` (name -> source)."""
        with tempfile.TemporaryDirectory() as folder:
            files = {"shared.h": HEADER, "sample.cpp": "Task<void> run() {\n" + textwrap.dedent(body) + "\n}\n"}
            files.update(others or {})
            for name, text in files.items():
                with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                    f.write(text)
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                status = CHECK.main([folder])
        lines = [line for line in out.getvalue().splitlines() if "sample.cpp" in line or "other.cpp" in line]
        self.assertEqual(status, 1 if lines else 0, out.getvalue())
        return lines

    def test_finds_each_kind_of_temporary(self):
        cases = [
            ("?: in the awaited call", "auto v = co_await load(ready ? a : b);", "a ?: value"),
            ("?: beside the co_await in a macro's argument", "EXPECT_EQ(co_await load(), ok ? 1 : 2);", "a ?: value"),
            ("?: in the argument of a macro that awaits", "auto v = AWAIT(ready ? a : b);", "a ?: value"),
            ("?: through a macro that awaits through another", "auto v = AWAIT_TWICE(ready ? a : b);",
             "a ?: value"),
            ("a lambda capturing by copy", "auto page = co_await pool.run([rows] { return convert(rows); });",
             "a lambda that captures by value"),
            ("a lambda capturing everything by copy", "co_await pool.run([=]() mutable { use(rows); });",
             "a lambda that captures by value"),
            ("an init capture", "co_await pool.run([self = shared_from_this()] { self->go(); });",
             "a lambda that captures by value"),
            ("a lambda coroutine called at once", "co_await [text]() -> Task<void> { co_return; }();",
             "a lambda that captures by value"),
            ("an owning aggregate", "co_await send(Args{\"x\"});", "a temporary Args"),
            ("an aggregate holding an owning one", "co_await send(ns::Outer{});", "a temporary Outer"),
            ("a braced argument", "co_await send(url, {\"x\", 2});", "a braced argument"),
            ("a defaulted owning aggregate", "auto n = co_await fetch(url);", "the default argument of fetch"),
        ]
        for name, body, what in cases:
            with self.subTest(name):
                found = self.run_check(body)
                self.assertEqual(len(found), 1, found)
                self.assertIn(what, found[0])

    def test_leaves_what_owns_nothing_or_is_named_first(self):
        cases = [
            ("a value named first", "auto pick = ready ? a : b;\nauto v = co_await load(std::move(pick));"),
            ("a lambda named first", "auto job = [rows] { return convert(rows); };\nco_await pool.run(std::move(job));"),
            ("captures by reference and this", "co_await pool.run([&, this] { go(); });\n"
                                               "co_await pool.run([&rows] { use(rows); });"),
            ("a subscript and a structured binding", "auto [a, b] = co_await load(items[i]);"),
            ("an attribute", "[[maybe_unused]] auto v = co_await load();"),
            ("an aggregate that owns nothing", "co_await send(Plain{1, 2.0});"),
            ("a struct with a constructor", "co_await send(Built{\"x\"});"),
            ("every argument given", "auto n = co_await fetch(url, std::move(args));"),
            ("a ?: in a comment or a text", "co_await load(\"a ? b : c\"); // ready ? a : b"),
            ("a ?: in a statement of its own", "auto v = ready ? a : b; co_await load();"),
            ("a co_await inside a lambda's body", "spawn([&]() -> Task<void> { co_await load(); }(), ready ? a : b);"),
            ("the operator itself", "struct Awaitable { Awaiter operator co_await() { return Awaiter{handle}; } };"),
        ]
        for name, body in cases:
            with self.subTest(name):
                self.assertEqual(self.run_check(body), [])

    def test_a_default_declared_in_a_source_file_holds_in_that_file_alone(self):
        other = "Task<int> load(Args args = {});\nTask<void> go() { co_await load(); }\n"
        found = self.run_check("co_await load();", {"other.cpp": other})
        self.assertEqual(len(found), 1, found)
        self.assertIn("other.cpp", found[0])


if __name__ == "__main__":
    unittest.main()
