/*
 * Checks where a project looks for its application library and assets, and how it takes over
 * arguments. The tests that depend on the environment change it through a scope guard, which puts
 * the earlier state back for the tests that follow.
 */
#include "engine/project.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace engine {
namespace {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied, since a later setenv may invalidate the buffer getenv returned. An unset variable
    // leaves old_ without a value, which the destructor tells apart from one set to "".
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Not copied: the name must outlive the guard.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Project, DefaultsLieBesideTheExecutable) {
  ScopedEnv env(Project::kAppLibraryVariable, nullptr);
  const Project project = Project::fromExecutable();
  const auto dir = executableDirectory();
  EXPECT_EQ(dir.filename(), "tests");  // the test programs live in build/tests
  EXPECT_EQ(project.appLibraryPath(), dir / "lib" / "libapp_library.so");
  EXPECT_EQ(project.assetsPath(), dir / "assets");
  EXPECT_TRUE(project.arguments().empty());
}

TEST(Project, EnvironmentOverridesTheLibraryUnlessEmpty) {
  {
    ScopedEnv env(Project::kAppLibraryVariable, "/opt/test/libstand_in.so");
    EXPECT_EQ(Project::fromExecutable().appLibraryPath(), "/opt/test/libstand_in.so");
  }
  ScopedEnv env(Project::kAppLibraryVariable, "");
  EXPECT_EQ(Project::fromExecutable().appLibraryPath().filename(), "libapp_library.so");
}

TEST(Project, ArgumentsFromANullTerminatedVectorKeepOrderAndContent) {
  Project project("lib.so", "assets");
  // The empty second string shows that only the null pointer ends the list.
  const char* several[] = {"a", "", "b c", "--flag=ü", nullptr};
  project.setArguments(several);
  EXPECT_EQ(project.arguments(), (std::vector<std::string>{"a", "", "b c", "--flag=ü"}));

  const char* none[] = {nullptr};
  project.setArguments(none);
  EXPECT_TRUE(project.arguments().empty());

  // Set first, so that the empty list below proves the null vector cleared it.
  project.setArguments({"x"});
  project.setArguments(static_cast<const char* const*>(nullptr));
  EXPECT_TRUE(project.arguments().empty());
}

}  // namespace
}  // namespace engine
